#include "pi/engines/checked/corrections.h"

#include <algorithm>
#include <vector>

#include "bignum/limb_array.h"
#include "pi/engines/support/integers/small_modulus.h"
#include "pi/engines/support/tuning.h"

namespace tarnovik::engine::checked {
namespace {

// Eight divisors at a time over the same exponent bits: their chains of
// modular products are independent, so the processor overlaps them.
SignedWord128 RhoOfRange(std::int64_t first, std::int64_t last, std::uint64_t exponent) {
  constexpr int kLanes = 8;
  SignedWord128 sum = 0;
  for (std::int64_t k0 = first; k0 < last; k0 += kLanes) {
    const int lanes = static_cast<int>(std::min<std::int64_t>(kLanes, last - k0));
    SmallModulus modulus[kLanes];
    std::uint64_t result[kLanes], square[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      // Lanes past the range repeat the first divisor and are not summed.
      const auto d = static_cast<std::uint64_t>(2 * (k0 + (l < lanes ? l : 0)) + 1);
      modulus[l] = SmallModulus(d);
      result[l] = 1 % d;
      square[l] = kLimbBase % d;
    }
    for (std::uint64_t e = exponent; e != 0; e >>= 1) {
      if (e & 1)
        for (int l = 0; l < kLanes; ++l) result[l] = modulus[l].Multiply(result[l], square[l]);
      for (int l = 0; l < kLanes; ++l) square[l] = modulus[l].Multiply(square[l], square[l]);
    }
    for (int l = 0; l < lanes; ++l) {
      const auto term = static_cast<SignedWord128>(modulus[l].FixedQuotient(result[l]));
      sum += ((k0 + l) % 2 == 0) ? term : -term;
    }
  }
  return sum;
}

}  // namespace

RhoWork::RhoWork(const SeriesShape& shape)
    : shape_(shape), parts_(static_cast<std::size_t>((shape.directPasses + kRhoChunkTerms - 1) / kRhoChunkTerms)) {}

void RhoWork::Start(Workers& workers) {
  for (std::size_t chunk = 0; chunk < parts_.size(); ++chunk)
    workers.SpawnBackground(true, [this, chunk, &workers] {
      const auto span = workers.Traced("rho, a part of its terms");
      parts_[chunk] = Part(chunk);
    });
}

SignedWord128 RhoWork::Part(std::size_t chunk) const {
  const auto exponent = static_cast<std::uint64_t>(shape_.top - 1);
  const std::int64_t first = 1 + static_cast<std::int64_t>(chunk) * kRhoChunkTerms;
  return RhoOfRange(first, std::min(shape_.directPasses + 1, first + kRhoChunkTerms), exponent);
}

SignedWord128 RhoWork::Sum() const {
  SignedWord128 sum = 0;
  for (SignedWord128 p : parts_) sum += p;
  return sum;
}

SignedWord128 FixedRho(const SeriesShape& shape, Workers& workers) {
  RhoWork work(shape);
  workers.Run([&] { work.Start(workers); });
  return work.Sum();
}

Word128 FixedRemainderShare(const SeriesShape& shape, std::uint64_t rx) {
  // pi_i <= 2^-i, so at most 65 terms are nonzero; each is cut once and
  // inherits half of the previous error: under 2 units each.
  Word128 term = static_cast<Word128>(1) << 64, sum = 0;
  for (std::int64_t i = 0; term != 0; ++i) {
    sum += term;
    term = term * SeriesShape::PassFactor(i) / shape.PassDivisor(i);
  }
  return sum * rx / (2 * static_cast<std::uint64_t>(shape.eulerDivisor));
}

Word128 FixedTailBeyond(const SeriesShape& shape, std::int64_t k, Word128 yK) {
  // y_K < 2^20, so about 84 nonzero terms, each within 2 units plus what it
  // inherits, which halves every pass.
  Word128 sum = 0, y = yK;
  for (std::int64_t i = k; y != 0; ++i) {
    y = y * SeriesShape::PassFactor(i) / shape.PassDivisor(i);
    sum += y;
  }
  return sum;
}

}  // namespace tarnovik::engine::checked
