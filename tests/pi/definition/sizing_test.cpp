/*
 * Tests how a digit count becomes array sizes, or a failure when it cannot. A table puts counts on
 * both sides of the limits through ComputeSizes, which returns a failure as a value.
 * SizeAndAllocate then runs at the largest accepted count, and last in death tests, where a bad
 * size or a refused allocation must end in the expected report.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "pi/definition/sizing.h"
#include "support/failure/expect_report.h"
#include "support/failure/failing_new.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

namespace tarnovik {
namespace {

namespace expected = testing::expected;

struct SizingRow {
  std::int32_t digits;
  std::optional<FailureSite> failure;
  std::int32_t topLimb = 0, terms = 0;  // when accepted
};

TEST(ComputeSizesTest, BoundsAndOrderOfFailures) {
  // The accepted rows fit TopLimb = digits / 4 + 4, the division truncating toward zero: -11 gives
  // -2 + 4 = 2, while -12 gives 1 and is refused, and 131056 gives 32768, one past the largest
  // index. 1024349696 is far outside that range too, so its row also fixes that overflow is
  // reported first.
  const SizingRow rows[] = {
      {-11, std::nullopt, 2, -6},
      {-8, std::nullopt, 2, -4},
      {-3, std::nullopt, 4, -1},  // a negative odd term count stays odd
      {-2, std::nullopt, 4, 0},
      {-1, std::nullopt, 4, 2},
      {131051, std::nullopt, 32766, 91582},
      {131055, std::nullopt, 32767, 91584},
      {-12, FailureSite::SizingIndexRange},
      {-20, FailureSite::SizingIndexRange},
      {131056, FailureSite::SizingIndexRange},
      {262128, FailureSite::SizingIndexRange},  // 16 bits would wrap this to a small array
      {1024349695, FailureSite::SizingIndexRange},
      {-1024349696, FailureSite::SizingIndexRange},
      {1024349696, FailureSite::SizingOverflow},
      {-1024349697, FailureSite::SizingOverflow},
      {2147483647, FailureSite::SizingOverflow},
      {-2147483647 - 1, FailureSite::SizingOverflow},
  };
  for (const SizingRow& row : rows) {
    const SizingResult result = ComputeSizes(row.digits);
    EXPECT_EQ(result.failure, row.failure) << "digits " << row.digits;
    // The sizes of a refused row are just the defaults, so they are not compared.
    if (!row.failure) {
      EXPECT_EQ(result.sizes.TopLimb, row.topLimb) << "digits " << row.digits;
      EXPECT_EQ(result.sizes.Terms, row.terms) << "digits " << row.digits;
    }
  }
}

TEST(SizeAndAllocateTest, ArraysAreZeroFilled) {
  const PiState state = SizeAndAllocate(131055);
  ASSERT_EQ(state.Sum.Top(), 32767);
  ASSERT_EQ(state.Term.Top(), 32767);
  // The OR is 0 only when both limbs are; limb 0 and the top limb are included.
  for (std::int32_t j = 0; j <= 32767; ++j) ASSERT_EQ(state.Sum[j] | state.Term[j], 0);
}

struct FailureRow {
  const char* name;
  std::int32_t digits;
  int failingLargeAllocation;  // -1: none
  std::string_view message;    // the report's, and where it stands
  const char* location;
};

void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }

class SizingFailureDeathTest : public ::testing::TestWithParam<FailureRow> {};

TEST_P(SizingFailureDeathTest, ReportsAndExitsWithZero) {
  const FailureRow& row = GetParam();
  testing::ExpectReport(
      [&] {
        testing::FailLargeNewAfter(row.failingLargeAllocation);
        SizeAndAllocate(row.digits);
      },
      testing::RedirectedReport(row.message, row.location));
}

// 20000 digits is an accepted size, so only the refused allocation can cause the last two reports:
// 0 refuses the first large one, for Sum, and 1 lets that pass and refuses Term's.
INSTANTIATE_TEST_SUITE_P(
    Failures, SizingFailureDeathTest,
    ::testing::Values(
        FailureRow{"Overflow", 1024349696, -1, expected::overflow, "1C3A:00F4"},
        FailureRow{"IndexBelow", -20, -1, expected::indexRange, "1C3A:012B"},
        FailureRow{"IndexAbove", 131056, -1, expected::indexRange, "1C3A:012B"},
        FailureRow{"NoMemoryForSum", 20000, 0, expected::outOfMemory, "1C3A:0158"},
        FailureRow{"NoMemoryForTerm", 20000, 1, expected::outOfMemory, "1C3A:0177"}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnovik
