#pragma once
// Residues of a power of the base: B^e mod d for the small divisors of the
// series, by square and multiply instead of a pass over the big number.

#include <cstdint>

#include "pi/engines/support/checks.h"

namespace tarnovik::engine {

// Moduli below this: a product of two residues is then below 2^52, so its
// double estimate of the quotient is off by at most one.
inline constexpr std::uint64_t kMaxSmallModulus = std::uint64_t{1} << 26;

// Multiplies residues modulo d, 1 <= d < kMaxSmallModulus.
class SmallModulus {
 public:
  SmallModulus() = default;
  explicit SmallModulus(std::uint64_t d) : d_(d), inverse_(1.0 / static_cast<double>(d)) {
    Check(d >= 1 && d < kMaxSmallModulus, "modulus beyond the exact double estimate");
  }
  std::uint64_t Multiply(std::uint64_t a, std::uint64_t b) const {
    std::uint64_t q;
    return Divide(a * b, q);
  }
  // floor(r 2^64 / d) for r < d, without a 128-bit division: 26 + 26 + 12
  // bits of quotient at a time, each partial dividend below 2^52.
  std::uint64_t FixedQuotient(std::uint64_t r) const {
    std::uint64_t q = 0;
    for (const int bits : {26, 26, 12}) {
      std::uint64_t digit;
      r = Divide(r << bits, digit);
      q = (q << bits) | digit;
    }
    return q;
  }
  std::uint64_t Power(std::uint64_t base, std::uint64_t exponent) const {
    std::uint64_t result = 1 % d_;
    std::uint64_t square = base % d_;
    while (exponent != 0) {
      if (exponent & 1) result = Multiply(result, square);
      square = Multiply(square, square);
      exponent >>= 1;
    }
    return result;
  }

 private:
  // x mod d, and floor(x / d) in q, for x < 2^52.
  std::uint64_t Divide(std::uint64_t x, std::uint64_t& q) const {
    q = static_cast<std::uint64_t>(static_cast<double>(x) * inverse_);
    auto r = static_cast<std::int64_t>(x - q * d_);
    if (r < 0) {
      r += static_cast<std::int64_t>(d_);
      --q;
    }
    if (r >= static_cast<std::int64_t>(d_)) {
      r -= static_cast<std::int64_t>(d_);
      ++q;
    }
    return static_cast<std::uint64_t>(r);
  }

  std::uint64_t d_ = 1;
  double inverse_ = 1.0;
};

}  // namespace tarnovik::engine
