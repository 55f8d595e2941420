/*
 * Checks the text that the listing of the result is built from, first the four-digit group and the
 * time stamp on their own, then PrintResult as a whole. The whole listing is read from redirected
 * output, where each line end can be compared byte by byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/console/memory_console.h"
#include "dialogue/result.h"
#include "dialogue/time_stamp.h"
#include "support/texts/expected_texts.h"

namespace tarnovik {
namespace {

// A value from 0 up keeps its last four digits, so 12345 gives 2345 and 10000 gives 0000. A
// negative one keeps just its last digit behind three zeros: -1234 gives 0004, where dropping the
// sign alone would give 1234.
TEST(FormatGroup, GivesABlankAndTheLastDigitsBehindZeros) {
  const struct {
    std::int16_t value;
    const char* group;
  } cases[] = {
      {0, " 0000"},     {7, " 0007"},      {9, " 0009"},      {10, " 0010"},   {99, " 0099"},
      {100, " 0100"},   {512, " 0512"},    {999, " 0999"},    {1000, " 1000"}, {9999, " 9999"},
      {10000, " 0000"}, {12345, " 2345"},  {32767, " 2767"},  {-5, " 0005"},   {-1234, " 0004"},
      {-32768, " 0008"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGroup(c.value), c.group) << c.value;
}

TEST(TimeStamp, RoundsTheSecondsByTheHundredthsWithoutWrappingTheHours) {
  const struct {
    ClockReading reading;
    const char* text;
  } cases[] = {
      {{9, 5, 7, 49}, "09:05:07"}, {{9, 5, 7, 50}, "09:05:08"}, {{12, 59, 59, 99}, "13:00:00"},
      {{23, 59, 59, 50}, "24:00:00"}, {{23, 59, 59, 49}, "23:59:59"}, {{0, 0, 0, 0}, "00:00:00"},
      {{10, 59, 30, 50}, "10:59:31"}, {{10, 30, 59, 75}, "10:31:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTimeStamp(c.reading), c.text) << c.text;
}

TEST(TimeStamp, ReadsTheConsolesClockOnce) {
  MemoryConsole console;
  // Had each field read the clock for itself, the second reading would show up in the text.
  console.SetClockReadings({{8, 1, 2, 60}, {9, 0, 0, 0}});
  EXPECT_EQ(TimeStamp(console), "08:01:03");
  EXPECT_EQ(console.ClockReads(), 1);
}

// The listing's head on redirected output: an empty line, then "pi=3.".
const std::string kHead = "\r\n" + std::string(testing::expected::resultHead) + "\r\n";

class PrintResultTest : public ::testing::Test {
 protected:
  PrintResultTest() { console.streams().stdoutIsConsole = false; }

  // A sum whose limb i holds i, so every group tells its index.
  static LimbArray Numbered(std::int32_t top) {
    LimbArray sum(top);
    for (std::int32_t i = 1; i <= top; ++i) sum[i] = static_cast<Limb>(i);
    return sum;
  }

  // Returns all output since the last clear, so a second listing in one test needs stdoutBytes
  // cleared first.
  std::string Listing(const LimbArray& sum, std::int16_t top) {
    PrintResult(console, sum, top);
    return console.streams().stdoutBytes;
  }

  MemoryConsole console;
};

TEST_F(PrintResultTest, FifteenGroupsToALineAndTheLastTwoLimbsLeftOut) {
  // TopLimb 20: limbs 2 to 18, fifteen on the first line and two on the second.
  std::string expected = kHead;
  for (int i = 2; i <= 16; ++i) expected += FormatGroup(static_cast<std::int16_t>(i));
  expected += "\r\n 0017 0018\r\n\r\n12:00:00\r\n";
  EXPECT_EQ(Listing(Numbered(20), 20), expected);
}

TEST_F(PrintResultTest, AFullLastLineIsFollowedByTwoEmptyLines) {
  std::string expected = kHead;
  for (int i = 2; i <= 16; ++i) expected += FormatGroup(static_cast<std::int16_t>(i));
  // One line end closes the full line, one is the listing's own, and one makes the gap before the
  // time stamp.
  expected += "\r\n\r\n\r\n12:00:00\r\n";
  EXPECT_EQ(Listing(Numbered(18), 18), expected);
}

TEST_F(PrintResultTest, NoGroupsForTopLimbThreeOrTwo) {
  // Limbs 2 to TopLimb - 2 are listed, which is an empty range for 3 (2 to 1) and for 2 (2 to 0).
  EXPECT_EQ(Listing(Numbered(3), 3), kHead + "\r\n\r\n12:00:00\r\n");
  console.streams().stdoutBytes.clear();
  EXPECT_EQ(Listing(Numbered(2), 2), kHead + "\r\n\r\n12:00:00\r\n");
}

TEST_F(PrintResultTest, NeverReadsBeyondTheSum) {
  // A TopLimb larger than the array: only the limbs that exist are listed.
  EXPECT_EQ(Listing(Numbered(4), 10), kHead + " 0002 0003 0004\r\n\r\n12:00:00\r\n");
}

}  // namespace
}  // namespace tarnovik
