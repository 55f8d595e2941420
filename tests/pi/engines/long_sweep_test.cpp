// The long sweep, outside the default test run: every count from 3001 to
// 10000, random counts up to 131055 and 131055 itself, both engines against
// the step-by-step evaluation. Run with: ctest -C Long -L long

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "support/pi/engine_match.h"
#include "support/random_seed.h"

namespace tarnovik {
namespace {

using testing::ExpectEnginesMatch;

constexpr std::int32_t kSliceCounts = 250;

class LongEveryCountTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(LongEveryCountTest, EnginesMatchStepByStep) {
  const std::int32_t first = 3001 + GetParam() * kSliceCounts;
  for (std::int32_t digits = first; digits < first + kSliceCounts && digits <= 10000; ++digits) {
    ExpectEnginesMatch(digits);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, LongEveryCountTest, ::testing::Range(0, 28));

// Five random counts a shard from 10001 to 131055.
class LongRandomTest : public ::testing::TestWithParam<int> {};

TEST_P(LongRandomTest, EnginesMatchStepByStep) {
  // Each shard its own counts, also when the seed is given.
  const unsigned seed = testing::TestSeed() + static_cast<unsigned>(GetParam());
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int32_t> count(10001, 131055);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("shard " + std::to_string(GetParam()));
    ExpectEnginesMatch(count(random));
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, LongRandomTest, ::testing::Range(0, 6));

// The largest count, whose arrays have all their 32768 limbs.
TEST(LongLargestCountTest, EnginesMatchStepByStep) { ExpectEnginesMatch(131055); }

}  // namespace
}  // namespace tarnovik
