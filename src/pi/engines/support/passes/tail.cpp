/*
 * Runs the remaining passes exactly on 128-bit words, summing the terms until the start limb
 * reaches the top.
 */
#include "pi/engines/support/passes/tail.h"

#include "bignum/limb_array.h"
#include "pi/engines/support/checks.h"

namespace tarnovik::engine {

PassTail RunPassTail(const SeriesShape& shape, std::int64_t j, Word128 term, std::int32_t startLimb,
                     std::vector<Word128>* termsOut) {
  Check(term >> kTailBits == 0, "tail started from a large term");
  // B^k for k < 10; from B^10 = 10^40 > 2^128 on, every T is below it.
  Word128 powers[10];
  powers[0] = 1;
  for (int k = 1; k < 10; ++k) powers[k] = powers[k - 1] * kLimbBase;
  PassTail tail;
  std::int32_t s = startLimb;
  std::int64_t i = j;
  while (s != shape.top) {
    if (termsOut != nullptr) termsOut->push_back(term);
    tail.sum += term;
    // m * floor(T / d) <= T / 2: never wraps.
    term = (term / shape.PassDivisor(i)) * SeriesShape::PassFactor(i);
    // With top 7 and s 5, k is 2: s grows if the new term is below B^2 = 10^8.
    const std::int32_t k = shape.top - s;
    if (k >= 10 || term < powers[k]) ++s;
    ++i;
  }
  if (termsOut != nullptr) termsOut->push_back(term);
  tail.passes = i;
  // After at least one pass this fits 64 bits: s last grew at k = 1, with the term below B.
  tail.lastTerm = static_cast<std::uint64_t>(term);
  return tail;
}

}  // namespace tarnovik::engine
