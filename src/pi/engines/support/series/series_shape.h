#pragma once
// The evaluation seen as integer arithmetic. With B = 10000, t = TopLimb and
// N = B^(t-1), limbs 1 to t of a LimbArray read as the integer
// sum of limb(j) * B^(t-j), whose value as a number is that integer / N.
// Every limb operation is then an exact integer operation, and
//
//   Sum = N + sum_{k=1}^{n} (-1)^k floor(N / (2k+1)) + sign * (T_0 + ... + T_K)
//   T_0 = floor(N / (2D)),  T_{i+1} = m_i * floor(T_i / d_i),
//   d_i = D + 2(i+1),  m_i = i+1,
//
// where n is the number of direct passes, D the divisor when the Euler loop
// begins, sign the sign then, and K the number of passes of that loop.

#include <algorithm>
#include <cstdint>

namespace tarnovik::engine {

// For every count the sizing accepts, D and K are below 2^18, so every
// divisor and factor of the Euler passes is below 2^kPassDivisorBits and
// fits an unsigned long and a GMP limb of any width.
inline constexpr int kPassDivisorBits = 20;
inline constexpr std::uint32_t kPassDivisorLimit = std::uint32_t{1} << kPassDivisorBits;

struct SeriesShape {
  std::int32_t top = 0;            // TopLimb, 2 to 32767
  std::int64_t directPasses = 0;   // n
  std::int64_t eulerDivisor = 0;   // D = 2n + 3
  int sign = 0;                    // the Sign of the Euler phase, +1 or -1

  static SeriesShape Of(std::int32_t top, std::int32_t terms) {
    SeriesShape s;
    s.top = top;
    s.directPasses = std::max<std::int64_t>(0, static_cast<std::int64_t>(terms) - 1);
    s.eulerDivisor = 2 * s.directPasses + 3;
    // Sign starts at -1 and flips once per direct pass.
    s.sign = (s.directPasses % 2 == 0) ? -1 : 1;
    return s;
  }

  // Below kPassDivisorLimit.
  std::uint32_t PassDivisor(std::int64_t i) const {
    return static_cast<std::uint32_t>(eulerDivisor + 2 * (i + 1));
  }
  static std::uint32_t PassFactor(std::int64_t i) { return static_cast<std::uint32_t>(i + 1); }
};

// The Euler loop's final state, which both engines give beside the limbs
// of 4 * Sum.
struct LoopEnd {
  std::int64_t passes = 0;       // K
  std::uint64_t lastTerm = 0;    // T_K, which is below B
  std::int64_t lastDivisor = 0;  // D + 2K
  int sign = 0;

  static LoopEnd Of(const SeriesShape& shape, std::int64_t passes, std::uint64_t lastTerm) {
    return {passes, lastTerm, shape.eulerDivisor + 2 * passes, shape.sign};
  }
};

}  // namespace tarnovik::engine
