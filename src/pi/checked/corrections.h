#pragma once
// The small exact corrections that turn N * pi/4 into Sum:
//
//   Sum = N pi/4 - rho - sign * E,
//   rho = sum_{k=1}^{n} (-1)^k r_k / d_k,             r_k = N mod d_k,
//   E   = (rx / 2D) * sum_{i>=0} pi_i + sum_{i>K} y_i + sum_{i<=K} e_i,
//
// with d_k = 2k+1, rx = N mod 2D, pi_0 = 1, pi_{i+1} = pi_i m_i / d_i,
// T_0 = floor(N / 2D), y_i = T_0 pi_i, e_i = y_i - T_i the loss of the
// floors: e_0 = 0, e_{i+1} = (m_i / d_i)(e_i + r'_i), r'_i = T_i mod d_i.
//
// Derivation: after the direct phase, Sum = N (1 - 1/3 + ... +- 1/(2n+1)) -
// rho, because floor(N/d) = N/d - r/d. The series' tail after its n-th term
// is sign * sum_i pi_i / 2D (Euler's transformation), and the Euler phase
// adds sign * sum_{i<=K} T_i = sign * (sum_{i<=K} y_i - sum_{i<=K} e_i). With
// T_0 = N/2D - rx/2D and the whole series summing to pi/4, the pieces give
// the formula above; rho, E and the tail sum are all small numbers.
//
// Every quantity here is a fixed-point number of 64 fraction bits in a
// 128-bit word, each step cut downwards by less than one unit, so the errors
// are counted in units of 2^-64 and stay far below one.

#include <cstdint>

#include "pi/common/series_shape.h"
#include "pi/common/word128.h"
#include "pi/parallel/workers.h"

namespace tarnovik::engine {

// rho * 2^64, within directPasses units.
SignedWord128 FixedRho(const SeriesShape& shape, Workers& workers);

// (rx / 2D) * sum_{i>=0} pi_i * 2^64, within 200 units.
Word128 FixedRemainderShare(const SeriesShape& shape, std::uint64_t rx);

// sum_{i>K} y_i * 2^64 from y_K * 2^64, within 200 units more than the
// error of y_K.
Word128 FixedTailBeyond(const SeriesShape& shape, std::int64_t k, Word128 yK);

// The next loss: e_{i+1} * 2^64 from e_i * 2^64 and r'_i; adds at most one
// unit to the inherited error, which it halves.
inline Word128 NextLoss(const SeriesShape& shape, std::int64_t i, Word128 loss, std::uint64_t residue) {
  return DivideByWord((loss + (static_cast<Word128>(residue) << 64)) * SeriesShape::PassFactor(i),
                      shape.PassDivisor(i));
}

}  // namespace tarnovik::engine
