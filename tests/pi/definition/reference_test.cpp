/*
 * Checks the step-by-step evaluation against the reference at each count from -11 to 1000.
 */
#include <gtest/gtest.h>

#include "support/pi/exact_reference.h"

namespace tarnovik {
namespace {

TEST(ReferenceTest, EveryCountUpTo1000) {
  for (std::int32_t digits = -11; digits <= 1000; ++digits) testing::ExpectStepByStepMatchesReference(digits);
}

}  // namespace
}  // namespace tarnovik
