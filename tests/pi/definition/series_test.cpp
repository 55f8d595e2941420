#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/pi/step_by_step.h"

namespace tarnovik {
namespace {

using testing::EvaluateStepByStep;
using testing::SumLimbs;

struct SmallCountRow {
  std::vector<std::int32_t> digits;
  std::int32_t passes;
  std::vector<std::int16_t> limbs;  // limbs 1 to TopLimb
};

TEST(SmallCountsTest, SumLimbs) {
  const std::vector<SmallCountRow> rows = {
      {{0, 1, 2, -1}, 15, {3, 1415, 9262, 6076}},
      {{3}, 12, {3, 1415, 9264, 3820}},
      {{10}, 24, {3, 1415, 9265, 3589, 7930, 2288}},
      {{-2, -3}, 18, {3, 1415, 9268, 8876}},  // no direct pass: the tail is subtracted
      {{-4, -5, -6, -7}, 7, {3, 1418, 1012}},
      {{-8, -9, -10, -11}, 0, {3, 3336}},  // no Euler pass: 1/6 subtracted at limb 2
  };
  for (const SmallCountRow& row : rows) {
    for (std::int32_t digits : row.digits) {
      const testing::StepByStepState state = EvaluateStepByStep(digits);
      EXPECT_EQ(SumLimbs(state), row.limbs) << "digits " << digits;
      EXPECT_EQ(state.Step - 1, row.passes) << "digits " << digits;
    }
  }
}

// The truncations all err downward; the result is what the steps give, not pi.
TEST(ShortfallTest, LastListedGroupsFallShortOfPi) {
  for (std::int32_t digits : {596, 597, 598, 599}) {
    const testing::StepByStepState state = EvaluateStepByStep(digits);
    ASSERT_EQ(state.TopLimb, 153);
    EXPECT_EQ(state.Sum[151], 5131) << digits;  // pi has 5132 here
    if (digits <= 597) {  // 598 and 599 sum two more terms directly
      EXPECT_EQ(state.Sum[152], 9898) << digits;
      EXPECT_EQ(state.Sum[153], 8784) << digits;
    }
  }
  EXPECT_EQ(EvaluateStepByStep(5000).Sum[1252], 5694);   // pi: 5695
  EXPECT_EQ(EvaluateStepByStep(20000).Sum[5002], 2027);  // pi: 2038
}

}  // namespace
}  // namespace tarnovik
