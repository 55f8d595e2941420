/*
 * Plays whole runs through RunMainSequence. The tests queue keys, and clock readings where times
 * matter, let the run go on until it ends by exception, and then compare the screen's rows, the
 * cursor, the keys left or the number of clock reads. The first key ends the title wait, the
 * following ones go to the entry, and after a listing one more ends the final wait. Rows of long
 * listings are worked out by ListingRows, while the short runs compare with fixed digits.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialogue/result.h"
#include "support/console/keys.h"
#include "pi/definition/series.h"
#include "pi/definition/sizing.h"
#include "support/dialogue/run_fixture.h"
#include "support/texts/cp437_texts.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

namespace tarnovik {
namespace {

namespace expected = testing::expected;
using testing::Cp437;

// The texts as the screen holds them.
const std::string kPrompt = Cp437(expected::prompt);
const std::string kCorrect = Cp437(expected::correctTheEntry);
const std::string kPressAnyKey = Cp437(expected::pressAnyKey);
const std::string kInterrupted = Cp437(expected::interrupted);
const std::string kResultHead = Cp437(expected::resultHead);

using ScreenRun = InMemoryRun;

TEST_F(ScreenRun, FinishedTitleScreen) {
  Run();  // no key comes: the run ends at the wait after the title screen
  for (int row = 1; row <= Screen::kRows; ++row) {
    EXPECT_EQ(Row(row), Padded(Cp437(expected::TitleScreenRow(row)))) << "row " << row;
    for (int column = 1; column <= Screen::kColumns; ++column)
      ASSERT_EQ(console.screen().At(row, column).attribute, 0x4A) << row << "," << column;
  }
  EXPECT_EQ(console.Position(), (ScreenPosition{24, 1}));
  ASSERT_EQ(console.CursorAtKeyWaits().size(), 1u);
  EXPECT_EQ(console.CursorAtKeyWaits()[0], CursorShape::Hidden);
}

TEST_F(ScreenRun, RefusedLineLeavesAnEmptyRowAndAsksAgain) {
  console.keys().Type(Keys({"x", "abc\r"}));
  Run();
  EXPECT_EQ(Row(1), Padded(kPrompt + "abc"));
  EXPECT_EQ(Row(2), Padded(""));
  EXPECT_EQ(Row(3), Padded(kCorrect));
  EXPECT_EQ(Row(4), Padded(kPrompt));
  EXPECT_EQ(console.Position(), (ScreenPosition{4, 18}));
  // The clock is first read once a count has been accepted, so a refused line leaves no reads.
  EXPECT_EQ(console.ClockReads(), 0);
}

TEST_F(ScreenRun, NumberTooLargeShowsOverflowTwoRowsBelow) {
  console.keys().Type(Keys({"x", "99999999999\r"}));
  Run();
  EXPECT_EQ(Row(1), Padded(kPrompt + "99999999999"));
  EXPECT_EQ(Row(2), Padded(""));
  EXPECT_EQ(Row(3), Padded(Cp437(expected::overflow)));
  EXPECT_EQ(Row(4), Padded(kCorrect));
  EXPECT_EQ(Row(5), Padded(kPrompt));
}

TEST_F(ScreenRun, TypeMismatchThenAnAcceptedCount) {
  console.keys().Type(Keys({"x", "1.5%\r", "3\r", "y"}));
  Run();
  EXPECT_EQ(Row(3), Padded(Cp437(expected::typeMismatch)));
  // The refused attempt takes rows 1 to 4, so the second prompt is on row 5, with the time, an
  // empty row, the head and the single group for 3 digits below it.
  EXPECT_EQ(Row(5), Padded(kPrompt + "3"));
  EXPECT_EQ(Row(9), Padded(" 1415"));
  EXPECT_EQ(console.keys().Left(), 0u);
}

TEST_F(ScreenRun, CtrlCAfterTwelveInterruptsBehindTheTypedText) {
  // Home puts the cursor back on the 1, yet the interruption text must follow the 2 and not
  // overwrite the line. The second Type call keeps z apart from q, so that the discard leaves it
  // for the final wait.
  console.keys().Type(Keys({"x", "12", kHome, kCtrlC, "q"}));  // "q" is typed ahead: discarded
  console.keys().Type(Keys({"z"}));                            // the key that ends the wait
  Run();
  EXPECT_EQ(Row(1), Padded(kPrompt + "12" + kInterrupted));
  EXPECT_EQ(Row(2), Padded(kPressAnyKey));
  EXPECT_EQ(Row(3), Padded(""));
  EXPECT_EQ(console.Position(), (ScreenPosition{3, 1}));
  EXPECT_EQ(console.keys().Left(), 0u);
  EXPECT_EQ(console.ClockReads(), 0);  // nothing computed, no time stamp
  EXPECT_EQ(console.CursorAtKeyWaits().back(), CursorShape::Hidden);
}

TEST_F(ScreenRun, CtrlBreakInterruptsToo) {
  console.keys().Type(Keys({"x", "7", kBreak}));
  console.keys().Type(Keys({"z"}));
  Run();
  EXPECT_EQ(Row(1), Padded(kPrompt + "7" + kInterrupted));
}

TEST_F(ScreenRun, SecondKeyTypedAtTheTitleScreenIsTheFirstOfTheEntry) {
  console.keys().Type(Keys({"ab"}));
  Run();
  EXPECT_EQ(Row(1), Padded(kPrompt + "b"));
}

TEST_F(ScreenRun, CtrlBreakAtTheTitleWaitIsIgnoredAndCtrlCEndsIt) {
  // At this wait neither key interrupts the run, unlike inside the entry.
  console.keys().Type(Keys({kBreak, kCtrlC, "5"}));
  Run();
  EXPECT_EQ(Row(1), Padded(kPrompt + "5"));
}

TEST_F(ScreenRun, EntryShowsTheCursorByModeAndHidesItAtTheKeyWaits) {
  console.keys().Type(Keys({"x", "1", kIns, "\r", "y"}));
  Run();
  // One shape is recorded per wait, before the awaited key acts: the wait for Ins still shows the
  // underline, the wait for Enter the half block.
  const std::vector<CursorShape> expected = {
      CursorShape::Hidden,     // title wait
      CursorShape::Underline,  // the entry, overwrite mode
      CursorShape::Underline,  //
      CursorShape::HalfBlock,  // insert mode
      CursorShape::Hidden,     // final wait
  };
  EXPECT_EQ(console.CursorAtKeyWaits(), expected);
  EXPECT_EQ(console.screen().Cursor(), CursorShape::Underline);  // shown again at the end
}

// The rows a listing of `digits` digits leaves, from the prompt to the end
// time stamp, with the groups as the evaluation gives them.
std::vector<std::string> ListingRows(std::int32_t digits) {
  // The digits are computed here, not given, so a comparison with these rows tests the layout; the
  // runs for 10 and 60 digits compare with fixed text.
  PiState state = SizeAndAllocate(digits);
  EvaluateSeries(state);
  std::vector<std::string> rows = {kPrompt + std::to_string(digits), "10:00:00", "", kResultHead};
  std::string line;
  int inLine = 0;
  for (std::int32_t i = 2; i <= state.TopLimb - 2; ++i) {
    line += FormatGroup(state.Sum[i]);
    if (++inLine == 15) {
      rows.push_back(line);
      line.clear();
      inLine = 0;
    }
  }
  // An empty line here means no groups at all or a full last line; both leave one more empty row
  // in the listing.
  if (inLine > 0) rows.push_back(line);
  else rows.push_back("");
  rows.push_back("");
  rows.push_back("10:00:05");
  return rows;
}

class ListingRun : public InMemoryRun, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(ListingRun, FillsTheScreenFromTheTop) {
  const std::int32_t digits = GetParam();
  console.SetClockReadings({{10, 0, 0, 0}, {10, 0, 5, 0}});
  console.keys().Type(Keys({"x", std::to_string(digits) + "\r", "y"}));
  Run();
  const std::vector<std::string> rows = ListingRows(digits);
  // Row 24 must stay free for the cursor, so more than 23 rows would scroll and the comparison
  // from the top would not hold.
  ASSERT_LE(rows.size(), 23u);
  for (int row = 1; row <= Screen::kRows; ++row) {
    const std::size_t at = static_cast<std::size_t>(row - 1);
    EXPECT_EQ(Row(row), Padded(at < rows.size() ? rows[at] : "")) << "row " << row;
  }
  EXPECT_EQ(console.Position(), (ScreenPosition{static_cast<int>(rows.size()) + 1, 1}));
  EXPECT_EQ(console.keys().Left(), 0u);  // the key typed ahead ended the final wait
  EXPECT_EQ(console.ClockReads(), 2);
}

// 56 to 59 lead up to 60, whose sixteenth group opens a second line. Zero and small negative
// counts are accepted as well, whereas -20 is refused in a test below.
INSTANTIATE_TEST_SUITE_P(Counts, ListingRun,
                         ::testing::Values(10, 56, 57, 58, 59, 60, 0, -1, -4, -7, -8, -11, 1000));

TEST_F(ScreenRun, ShortRunForTenDigits) {
  // The readings are a hundredth of a second apart but lie on both sides of the rounding point, so
  // the stamps differ by a second.
  console.SetClockReadings({{9, 5, 7, 49}, {9, 5, 7, 50}});
  console.keys().Type(Keys({"x", "10\r", "y"}));
  Run();
  EXPECT_EQ(Row(1), Padded(kPrompt + "10"));
  EXPECT_EQ(Row(2), Padded("09:05:07"));
  EXPECT_EQ(Row(3), Padded(""));
  EXPECT_EQ(Row(4), Padded(kResultHead));
  EXPECT_EQ(Row(5), Padded(" 1415 9265 3589"));
  EXPECT_EQ(Row(6), Padded(""));
  EXPECT_EQ(Row(7), Padded("09:05:08"));
  EXPECT_EQ(console.Position(), (ScreenPosition{8, 1}));
}

TEST_F(ScreenRun, SixtyDigitsListSixteenGroups) {
  console.keys().Type(Keys({"x", "60\r", "y"}));
  Run();
  int row = 5;
  for (const std::string_view digits : expected::sixtyDigitRows) EXPECT_EQ(Row(row++), Padded(std::string(digits)));
  EXPECT_EQ(Row(row), Padded(""));
}

TEST_F(ScreenRun, ListingThatDoesNotFitScrollsAndLeavesRow25Blank) {
  console.SetClockReadings({{10, 0, 0, 0}, {10, 0, 5, 0}});
  console.keys().Type(Keys({"x", "2000\r", "y"}));
  Run();
  const std::vector<std::string> rows = ListingRows(2000);
  ASSERT_GT(rows.size(), 23u);
  // The last 23 expected rows remain: with 40 rows, screen row 1 would show rows[17] and row 23
  // rows[39].
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(Row(row), Padded(rows[rows.size() - 23 + static_cast<std::size_t>(row - 1)]))
        << "row " << row;
  EXPECT_EQ(Row(23), Padded("10:00:05"));
  EXPECT_EQ(Row(24), Padded(""));
  EXPECT_EQ(Row(25), Padded(""));
  // Rows brought in by scrolling must carry the screen's colours, not just blanks.
  for (int column = 1; column <= Screen::kColumns; ++column) {
    EXPECT_EQ(console.screen().At(24, column).attribute, 0x4A);
    EXPECT_EQ(console.screen().At(25, column).attribute, 0x4A);
  }
  EXPECT_EQ(console.Position(), (ScreenPosition{24, 1}));
}

TEST_F(ScreenRun, RefusedCountGivesTheReportAfterOneEmptyRowAndNoTimeStamp) {
  console.keys().Type(Keys({"x", "-20\r"}));
  console.keys().Type(Keys({"z"}));
  Run();
  EXPECT_EQ(Row(1), Padded(kPrompt + "-20"));
  // The entry has already ended its line, and the report begins with a line end of its own, which
  // makes this row empty.
  EXPECT_EQ(Row(2), Padded(""));
  EXPECT_EQ(Row(3), Padded(Cp437(testing::ReportLine(expected::indexRange, "1C3A:012B"))));
  EXPECT_EQ(Row(4), Padded(""));
  EXPECT_EQ(Row(5), Padded(kPressAnyKey));
  EXPECT_EQ(console.ClockReads(), 0);
}

}  // namespace
}  // namespace tarnovik
