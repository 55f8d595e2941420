// The engines leave exactly the limbs, pass count and final working
// values of the step-by-step evaluation.

#include <gtest/gtest.h>

#include <cstdint>

#include "pi/engines/front/evaluate.h"
#include "pi/definition/series.h"
#include "pi/definition/sizing.h"
#include "support/pi/engine_match.h"
#include "support/pi/sizes_table.h"
#include "support/pi/step_by_step.h"

namespace tarnovik {
namespace {

using testing::ExpectEnginesMatch;
using testing::ExpectRandomCountsMatch;

// Every count from -11 to 3000, in slices that CTest can run side by side.
class EveryCountTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(EveryCountTest, EnginesMatchStepByStep) {
  const std::int32_t first = GetParam();
  for (std::int32_t digits = first; digits < first + 250 && digits <= 3000; ++digits) {
    ExpectEnginesMatch(digits);
    if (HasFailure()) return;  // one count's report is enough
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, EveryCountTest, ::testing::Range(-11, 3001, 250));

// The counts of the table of sizes and passes and the edge cases around them:
// 596..599 is where the last listed group first comes out too small, 5890
// where it always does (40000 and 51227 are with the large counts).
class EdgeCountTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(EdgeCountTest, EnginesMatchStepByStep) { ExpectEnginesMatch(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, EdgeCountTest,
                         ::testing::Values(0, 3, 10, 100, 596, 597, 598, 599, 1000, 5000, 5889, 5890, 20000));

TEST(SizesTableTest, PassesAndLastDivisor) {
  for (const testing::SizesRow& row : testing::kSizesTable) {
    PiState state = SizeAndAllocate(row.digits);
    EXPECT_EQ(state.TopLimb, row.topLimb) << row.digits;
    EXPECT_EQ(state.Terms, row.terms) << row.digits;
    const engine::Outcome fast = engine::Evaluate(state.Terms, state.Sum);
    EXPECT_EQ(fast.loop.passes, row.passes) << row.digits;
    EXPECT_EQ(fast.loop.lastDivisor, row.lastDivisor) << row.digits;
  }
}

// EvaluateSeries, as the main sequence calls it, leaves Sum as the
// step-by-step evaluation does, limb 0 included, and Term as it found it.
TEST(EvaluateSeriesTest, LeavesTheStepByStepSum) {
  for (std::int32_t digits : {-11, -8, -7, -2, 0, 3, 10, 599, 2000}) {
    PiState fast = SizeAndAllocate(digits);
    EvaluateSeries(fast);
    const testing::StepByStepState slow = testing::EvaluateStepByStep(digits);
    EXPECT_EQ(fast.Sum.Limbs(), slow.Sum.Limbs()) << digits;
    EXPECT_EQ(fast.Term.Limbs(), LimbArray(fast.TopLimb).Limbs()) << digits;
    EXPECT_EQ(slow.StartLimb, slow.TopLimb) << digits;
  }
}

// Random counts: many small ones and some of medium size here, the large
// ones with the large counts, since the step-by-step reference grows with the
// square of the count.
TEST(RandomCountTest, Small) { ExpectRandomCountsMatch(200, 3001, 4000); }
TEST(RandomCountTest, Medium) { ExpectRandomCountsMatch(8, 4001, 20000); }

}  // namespace
}  // namespace tarnovik
