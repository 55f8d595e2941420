// The large counts of the equality tests, apart because the step-by-step
// reference takes seconds to minutes for each: 40000, where a limb of Sum
// reaches 10000 before the final multiplication, 51227, the largest count of
// 32-bit intermediates, and random counts up to 131055; at 131055 itself,
// the largest count, the two engines against each other.

#include <gtest/gtest.h>

#include <cstdint>

#include "pi/engines/front/evaluate.h"
#include "pi/engines/exact/engine.h"
#include "pi/definition/sizing.h"
#include "support/pi/engine_match.h"

namespace tarnovik {
namespace {

using testing::ExpectEnginesMatch;
using testing::ExpectRandomCountsMatch;

class LargeEdgeCountTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(LargeEdgeCountTest, EnginesMatchStepByStep) { ExpectEnginesMatch(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, LargeEdgeCountTest, ::testing::Values(40000, 51227));

TEST(LargeRandomCountTest, Large) { ExpectRandomCountsMatch(1, 20001, 60000); }
TEST(LargeRandomCountTest, Largest) { ExpectRandomCountsMatch(1, 60001, 131055); }

// The largest count, whose arrays have all their 32768 limbs: there the
// step-by-step reference takes over a minute (the long sweep compares it),
// the exact engine a fraction of a second.
TEST(LargestCountTest, CheckedEngineGivesTheExactEnginesLimbs) {
  const Sizes sizes = ComputeSizes(131055).sizes;
  const testing::EngineResult fast = testing::RunEngines(sizes.TopLimb, sizes.Terms);
  EXPECT_FALSE(fast.exactFallback);
  const testing::EngineResult exact = testing::RunExact(sizes.TopLimb, sizes.Terms);
  EXPECT_EQ(testing::FirstDifference(fast.limbs, exact.limbs), "");
  EXPECT_EQ(fast.passes, exact.passes);
}

}  // namespace
}  // namespace tarnovik
