// The large counts of the equality tests, apart because the step-by-step
// reference takes seconds to minutes for each: 40000, where a limb of Sum
// reaches 10000 before the final multiplication, 51227, the largest count of
// 32-bit intermediates, and random counts up to 131055.

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace tarnovik
