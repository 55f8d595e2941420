#include <gtest/gtest.h>

#include "pi_test_support.h"
#include "reference_evaluation.h"

namespace tarnovik {
namespace {

void ExpectSameAsReference(std::int32_t digits) {
  const PiState state = EvaluateStepByStep(digits);
  const auto reference = testing_reference::EvaluateExactly(state.TopLimb, state.Terms);
  ASSERT_EQ(SumLimbs(state), reference.limbs) << "digits " << digits;
  ASSERT_EQ(state.Step - 1, reference.passes) << "digits " << digits;
  ASSERT_EQ(state.Divisor, reference.lastDivisor) << "digits " << digits;
}

TEST(ReferenceTest, EveryCountUpTo1000) {
  for (std::int32_t digits = -11; digits <= 1000; ++digits) ExpectSameAsReference(digits);
}

// Above 51227 the divisors pass 214748, and above 76824 so does twice the
// first Euler divisor: 32-bit working values would wrap there.
class WideIntermediatesTest : public testing::TestWithParam<std::int32_t> {};

TEST_P(WideIntermediatesTest, SameAsReference) { ExpectSameAsReference(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Counts, WideIntermediatesTest, testing::Values(51228, 76825));

}  // namespace
}  // namespace tarnovik
