/*
 * Runs the step-by-step evaluation at fixed digit counts. One suite holds sizes, passes and last
 * divisor against a table and checks each limb's range. The other compares the limbs with exact
 * integers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "reference_check.h"

// The evaluation at its largest sizes: tens of seconds each, step by step.
namespace tarnovik {
namespace {

// The columns hang together: lastDivisor is 2 * terms + 1 + 2 * passes, so 1000 digits give 1400 +
// 1 + 2818 = 4219.
struct SizesRow {
  std::int32_t digits, topLimb, terms, passes, lastDivisor;
};

void PrintTo(const SizesRow& row, std::ostream* os) { *os << row.digits; }

class SizesTableTest : public testing::TestWithParam<SizesRow> {};

TEST_P(SizesTableTest, SizesPassesAndLastDivisor) {
  const SizesRow& row = GetParam();
  const PiState state = EvaluateStepByStep(row.digits);
  EXPECT_EQ(state.TopLimb, row.topLimb);
  EXPECT_EQ(state.Terms, row.terms);
  EXPECT_EQ(state.Step - 1, row.passes);
  EXPECT_EQ(state.Divisor, row.lastDivisor);
  EXPECT_EQ(state.Sum[1], 3);
  // Limb 1 is the whole part, 3; the rest are base-10000 digits, and a carry or borrow left
  // unsettled would fall outside 0 to 9999.
  for (std::int32_t j = 2; j <= state.TopLimb; ++j) {
    ASSERT_GE(state.Sum[j], 0) << "limb " << j;
    ASSERT_LE(state.Sum[j], 9999) << "limb " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, SizesTableTest,
                         testing::Values(SizesRow{0, 4, 2, 15, 35}, SizesRow{3, 4, 4, 12, 33},
                                         SizesRow{10, 6, 8, 24, 65}, SizesRow{100, 29, 72, 152, 449},
                                         SizesRow{1000, 254, 700, 1409, 4219},
                                         SizesRow{5000, 1254, 3496, 6995, 20983},
                                         SizesRow{20000, 5004, 13978, 27951, 83859},
                                         SizesRow{40000, 10004, 27954, 55892, 167693},
                                         SizesRow{51227, 12810, 35800, 71570, 214741}),
                         [](const testing::TestParamInfo<SizesRow>& info) {
                           // Names must be unique in the suite, so no two rows may share a digit
                           // count.
                           return "Digits" + std::to_string(info.param.digits);
                         });

// Above 51227 the divisors pass 214748, and above 76824 so does twice the
// first Euler divisor: 32-bit working values would wrap there.
class WideIntermediatesTest : public testing::TestWithParam<std::int32_t> {};

TEST_P(WideIntermediatesTest, SameAsReference) { ExpectSameAsReference(GetParam()); }

// One past each limit: 214748 * 10000 still fits 32 signed bits, 214749 * 10000 does not.
INSTANTIATE_TEST_SUITE_P(Counts, WideIntermediatesTest, testing::Values(51228, 76825));

}  // namespace
}  // namespace tarnovik
