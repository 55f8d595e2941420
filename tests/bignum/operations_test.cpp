/*
 * Runs each limb operation on a small array and compares the whole array with the limbs expected.
 * Limbs run from 0 to the top index, each worth four decimal digits, with limb 2 holding the first
 * four after the point and limb 1 the whole units. The table covers carries, empty ranges and
 * large operands; a separate death test covers a zero divisor, which ends the process and so
 * cannot be a row of the table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bignum/operations.h"
#include "support/failure/expect_report.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

namespace tarnovik {
namespace {

LimbArray Make(const std::vector<int>& limbs) {  // limbs 0 to top
  // LimbArray is built from its highest index, not its length: four limbs give top 3.
  LimbArray a(static_cast<std::int32_t>(limbs.size()) - 1);
  for (size_t j = 0; j < limbs.size(); ++j) a[static_cast<std::int32_t>(j)] = static_cast<Limb>(limbs[j]);
  return a;
}

std::vector<int> Read(const LimbArray& a) { return {a.Limbs().begin(), a.Limbs().end()}; }

struct OperationCase {
  const char* name;
  std::vector<int> before;  // limbs 0 to top
  std::function<void(LimbArray&)> apply;
  std::vector<int> after;
};

// GoogleTest finds this by its name and signature and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

class OperationTest : public ::testing::TestWithParam<OperationCase> {};

TEST_P(OperationTest, GivesTheLimbs) {
  const OperationCase& c = GetParam();
  LimbArray a = Make(c.before);
  c.apply(a);
  // All limbs are compared, so a write outside the range an operation was given fails the case
  // too.
  EXPECT_EQ(Read(a), c.after);
}

// One unit in limb 3, that is 0.00000001, the smallest step a four-limb array can hold.
const LimbArray kOneAtBottom = Make({0, 0, 0, 1});

// The last argument of AddSub, DivideLong and MultiplyLong is the first limb worked on; a start
// above the top leaves the array alone. AddSub puts its last carry into the limb before the start
// without normalising it: from limb 3, 9999 + 1 leaves 0 there and 10000 in limb 2. DivideLong
// takes no remainder from before the start: with 1, 2, 3 divided by 7 from limb 3, 2 gives 0 and
// 20003 gives 2857. MultiplyLong drops its last carry: 9999 * 2147483647 = 21472688986353 leaves
// 4726, 8898, 6353 and loses 21.
INSTANTIATE_TEST_SUITE_P(
    Edges, OperationTest,
    ::testing::Values(
        OperationCase{"ReciprocalOf3", {0, 0, 0, 0, 0}, [](LimbArray& a) { Reciprocal(a, 4, 3); },
                      {0, 0, 3333, 3333, 3333}},
        OperationCase{"ReciprocalOf7", {0, 0, 0, 0, 0, 0}, [](LimbArray& a) { Reciprocal(a, 5, 7); },
                      {0, 0, 1428, 5714, 2857, 1428}},
        OperationCase{"ReciprocalKeepsLimb1AndOverwrites", {0, 5, 77, 77}, [](LimbArray& a) { Reciprocal(a, 3, 3); },
                      {0, 5, 3333, 3333}},
        OperationCase{"ReciprocalEmptyRange", {0, 5}, [](LimbArray& a) { Reciprocal(a, 1, 3); }, {0, 5}},
        OperationCase{"AddCarriesIntoLimb1", {0, 0, 9999, 9999},
                      [](LimbArray& a) { AddSub(a, kOneAtBottom, 3, 1, 2); }, {0, 1, 0, 0}},
        OperationCase{"SubtractBorrowsFromLimb1", {0, 1, 0, 0},
                      [](LimbArray& a) { AddSub(a, kOneAtBottom, 3, -1, 2); }, {0, 0, 9999, 9999}},
        OperationCase{"AddLeavesCarryUncorrected", {0, 0, 9999, 9999},
                      [](LimbArray& a) { AddSub(a, kOneAtBottom, 3, 1, 3); }, {0, 0, 10000, 0}},
        OperationCase{"SubtractLeavesBorrowUncorrected", {0, 0, 0, 0},
                      [](LimbArray& a) { AddSub(a, kOneAtBottom, 3, -1, 3); }, {0, 0, -1, 9999}},
        OperationCase{"AnySignButOneSubtracts", {0, 1, 0, 0},
                      [](LimbArray& a) { AddSub(a, kOneAtBottom, 3, 0, 2); }, {0, 0, 9999, 9999}},
        OperationCase{"AddSubEmptyRange", {0, 0, 9999, 9999},
                      [](LimbArray& a) { AddSub(a, kOneAtBottom, 3, 1, 4); }, {0, 0, 9999, 9999}},
        OperationCase{"DivideDropsRemainder", {0, 0, 5000, 0}, [](LimbArray& a) { DivideLong(a, 3, 3, 2); },
                      {0, 0, 1666, 6666}},
        OperationCase{"DivideFromStartLimb", {0, 0, 1, 2, 3}, [](LimbArray& a) { DivideLong(a, 4, 7, 3); },
                      {0, 0, 1, 0, 2857}},
        OperationCase{"DivideEmptyRangeEvenByZero", {0, 0, 1, 2}, [](LimbArray& a) { DivideLong(a, 3, 0, 4); },
                      {0, 0, 1, 2}},
        OperationCase{"MultiplyIntoLimb1", {0, 0, 7853, 9816}, [](LimbArray& a) { MultiplyLong(a, 3, 4, 1); },
                      {0, 3, 1415, 9264}},
        OperationCase{"MultiplyDropsCarryOutOfStart", {0, 0, 5000}, [](LimbArray& a) { MultiplyLong(a, 2, 2, 2); },
                      {0, 0, 0}},
        OperationCase{"MultiplyNormalisesOversizedLimb", {0, 0, 10000, 0},
                      [](LimbArray& a) { MultiplyLong(a, 3, 4, 1); }, {0, 4, 0, 0}},
        OperationCase{"MultiplyEmptyRange", {0, 0, 5000}, [](LimbArray& a) { MultiplyLong(a, 2, 4, 3); },
                      {0, 0, 5000}},
        // Beyond 214748 a 32-bit working value would wrap; these must not.
        OperationCase{"ReciprocalLargeDivisor", {0, 0, 0, 0}, [](LimbArray& a) { Reciprocal(a, 3, 366403); },
                      {0, 0, 0, 272}},
        OperationCase{"DivideLargeDivisor", {0, 0, 9999, 9999},
                      [](LimbArray& a) { DivideLong(a, 3, 2147483647, 2); }, {0, 0, 0, 0}},
        OperationCase{"DivideLargeDivisorKeepsRemainder", {0, 0, 0, 9999, 9999, 0},
                      [](LimbArray& a) { DivideLong(a, 5, 300001, 3); }, {0, 0, 0, 0, 333, 3322}},
        OperationCase{"MultiplyLargeFactor", {0, 0, 0, 9999}, [](LimbArray& a) { MultiplyLong(a, 3, 2147483647, 1); },
                      {0, 4726, 8898, 6353}}),
    [](const ::testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.name); });

// The report goes to standard output: capture it in a file inside the dying
// child and read it back here.
// A zero divisor is the one failure of the operations: the run ends with
// its report and exit status 0.
TEST(OperationDeathTest, ZeroDivisorEndsTheRunWithReport) {
  testing::ExpectReport(
      [] {
        LimbArray a(3);
        // Limbs 2 and 3 are to be filled, so the divisor is really used.
        Reciprocal(a, 3, 0);
      },
      testing::RedirectedReport(testing::expected::divisionByZero, "2E90:003F"));
  // The same message with another address: the report tells which operation failed.
  testing::ExpectReport(
      [] {
        LimbArray a(3);
        // The start must not lie above the top, since an empty range passes even with divisor 0,
        // as the table shows.
        DivideLong(a, 3, 0, 2);
      },
      testing::RedirectedReport(testing::expected::divisionByZero, "2E90:00C6"));
}

}  // namespace
}  // namespace tarnovik
