/*
 * Checks limbs, passes and last divisor against exact integers, negative counts included.
 */
#include <gtest/gtest.h>

#include "reference_check.h"

namespace tarnovik {
namespace {

TEST(ReferenceTest, EveryCountUpTo1000) {
  for (std::int32_t digits = -11; digits <= 1000; ++digits) ExpectSameAsReference(digits);
}

}  // namespace
}  // namespace tarnovik
