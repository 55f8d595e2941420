#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/pi/exact_reference.h"
#include "support/pi/sizes_table.h"
#include "support/pi/step_by_step.h"

// The evaluation at its largest sizes: tens of seconds each, step by step.
namespace tarnovik {
namespace {

using testing::SizesRow;

class SizesTableTest : public ::testing::TestWithParam<SizesRow> {};

TEST_P(SizesTableTest, SizesPassesAndLastDivisor) {
  const SizesRow& row = GetParam();
  const testing::StepByStepState state = testing::EvaluateStepByStep(row.digits);
  EXPECT_EQ(state.TopLimb, row.topLimb);
  EXPECT_EQ(state.Terms, row.terms);
  EXPECT_EQ(state.Step - 1, row.passes);
  EXPECT_EQ(state.Divisor, row.lastDivisor);
  EXPECT_EQ(state.Sum[1], 3);
  for (std::int32_t j = 2; j <= state.TopLimb; ++j) {
    ASSERT_GE(state.Sum[j], 0) << "limb " << j;
    ASSERT_LE(state.Sum[j], 9999) << "limb " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, SizesTableTest, ::testing::ValuesIn(testing::kSizesTable),
                         [](const ::testing::TestParamInfo<SizesRow>& info) {
                           return "Digits" + std::to_string(info.param.digits);
                         });

// Above 51227 the divisors pass 214748, and above 76824 so does twice the
// first Euler divisor: 32-bit working values would wrap there.
class WideIntermediatesTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(WideIntermediatesTest, SameAsReference) { testing::ExpectStepByStepMatchesReference(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Counts, WideIntermediatesTest, ::testing::Values(51228, 76825));

}  // namespace
}  // namespace tarnovik
