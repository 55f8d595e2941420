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

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pi/engines/checked/residue_tree.h"
#include "pi/engines/support/checks.h"
#include "pi/engines/support/probe.h"
#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/integers/word128.h"
#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine::checked {

// rho * 2^64, within directPasses units.
SignedWord128 FixedRho(const SeriesShape& shape, Workers& workers);

// The same as background tasks of a workers.Run, in parts of its terms:
// Sum once they are done. shape must outlive the work.
class RhoWork {
 public:
  explicit RhoWork(const SeriesShape& shape);
  void Start(Workers& workers);
  SignedWord128 Sum() const;

 private:
  SignedWord128 Part(std::size_t chunk) const;
  const SeriesShape& shape_;
  std::vector<SignedWord128> parts_;
};

// (rx / 2D) * sum_{i>=0} pi_i * 2^64, within 200 units.
Word128 FixedRemainderShare(const SeriesShape& shape, std::uint64_t rx);

// sum_{i>K} y_i * 2^64 from y_K * 2^64, within 200 units more than the
// error of y_K.
Word128 FixedTailBeyond(const SeriesShape& shape, std::int64_t k, Word128 yK);

// The nearest integer q to v (in units of 2^-bits), and whether v lies
// within tolerance units of it (never, when the probe says every rounding
// check fails).
inline bool RoundsWithin(SignedWord128 v, int bits, SignedWord128 tolerance, SignedWord128& q) {
  const SignedWord128 one = static_cast<SignedWord128>(1) << bits;
  q = (v + one / 2) >> bits;  // an arithmetic shift: the floor
  const SignedWord128 distance = v - q * one;
  return distance <= tolerance && distance >= -tolerance && !ActiveProbe().failRoundingChecks;
}

// v rounded to the integer it must lie within tolerance units of.
inline SignedWord128 RoundChecked(SignedWord128 v, int bits, SignedWord128 tolerance) {
  SignedWord128 q;
  Check(RoundsWithin(v, bits, tolerance, q), "rounded value beyond its bound");
  return q;
}

// The next loss: e_{i+1} * 2^64 from e_i * 2^64 and r'_i; adds at most one
// unit to the inherited error, which it halves.
inline Word128 NextLoss(const SeriesShape& shape, std::int64_t i, Word128 loss, std::uint64_t residue) {
  return DivideByWord((loss + (static_cast<Word128>(residue) << 64)) * SeriesShape::PassFactor(i),
                      shape.PassDivisor(i));
}

// The next loss from the pass's residue fraction instead of its residue,
// without a division. With f = frac(y_i / d_i), k = d_i f - e_i is an
// integer and r'_i = k mod d_i, so e_i + r'_i = d_i (f + n) with
// n = -floor(k / d_i), and e_{i+1} = m_i (f + n): it depends on e_i only
// through the carry n, which is -1, 0 or 1.
//
// PassCarry gives n from e_i * 2^64 (loss, within 16 i units) and f * 2^62
// (fraction, within 4 units on the circle); d_i below kPassDivisorLimit
// keeps k within 2^-(64 - kCarryToleranceBits) = 2^-39 of an integer. It
// gives kNoCarry when loss cannot be e_i: k too far from an integer or
// outside its range. LossAfterPass gives e_{i+1} * 2^64
// from the carry, within 16 m_i units.
inline constexpr int kNoCarry = 2;
inline constexpr int kCarryToleranceBits = 25;

inline int PassCarry(const SeriesShape& shape, std::int64_t i, Word128 loss, std::uint64_t fraction) {
  const std::uint64_t d = shape.PassDivisor(i);
  const auto scaled = static_cast<SignedWord128>(static_cast<Word128>(fraction) * d << (64 - kFractionBits));
  SignedWord128 k;
  if (!RoundsWithin(scaled - static_cast<SignedWord128>(loss), 64, static_cast<SignedWord128>(1) << kCarryToleranceBits, k))
    return kNoCarry;
  // d f lies in [0, d) and e_i in [0, 2i) with 2i < d, so k lies in (-d, d),
  // or is d where a fraction just below 1 stands for one just above 0.
  const auto sd = static_cast<SignedWord128>(d);
  if (k <= -sd || k > sd) return kNoCarry;
  return k < 0 ? 1 : (k == sd ? -1 : 0);
}

inline Word128 LossAfterPass(std::int64_t i, std::uint64_t fraction, int carry) {
  const SignedWord128 next =
      (static_cast<SignedWord128>(fraction) + (static_cast<SignedWord128>(carry) << kFractionBits)) *
      (static_cast<SignedWord128>(SeriesShape::PassFactor(i)) << (64 - kFractionBits));
  return next < 0 ? 0 : static_cast<Word128>(next);  // e_{i+1} >= 0: the cut only comes closer
}

}  // namespace tarnovik::engine::checked
