// Terminals of other sizes than 80 by 25 and windows resized during a run:
// a clipped screen, never a garbled one, and a redraw once the size fits.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>

#include "support/pty/program_run.h"

namespace tarnovik::terminal_tests {
namespace {

TEST_F(TerminalRunTest, SmallTerminalIsClippedAndARedrawFollowsTheResize) {
  PtyOptions options;
  options.rows = 20;
  options.columns = 40;
  PtySession& session = Start(options);
  const VtermScreen& screen = session.screen();
  // The title's print position is on row 24, the last of the 20 rows shown:
  // rows 5 to 24 of the screen, on terminal rows 1 to 20.
  ASSERT_TRUE(session.WaitForRow(19, kContinueLine.substr(0, 40)));
  EXPECT_EQ(Trimmed(screen, 5), kTitleLine);
  EXPECT_EQ(screen.RowText(7), kFormulaLine.substr(0, 40));
  EXPECT_EQ(Trimmed(screen, 8), "");  // nothing wrapped
  EXPECT_EQ(screen.RowText(15), kCreditLine.substr(0, 40));
  EXPECT_EQ(Trimmed(screen, 20), "");
  session.Resize(25, 80);
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return DrawnWith(s, 23, kContinueLine); }));
  EXPECT_EQ(Trimmed(screen, 11), kFormulaLine);
  EXPECT_EQ(Trimmed(screen, 19), kCreditLine);
  ExpectRed(screen, 25, 80);
  session.Type("x");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt));
  session.Type("\x03");
  ASSERT_NO_FATAL_FAILURE(AnswerReportWait(session, 2, " "));
  ExpectLeftAsFound(session, 3);
}

TEST_F(TerminalJobTest, ResizedDuringTheEntryTheScreenIsClippedThenWhole) {
  PtyJob& job = StartAtEntry();
  VtermScreen& screen = job.screen();
  const std::string typed = "123456789012345678901234567890";  // the line runs past column 40
  job.Type(typed);
  ASSERT_TRUE(job.WaitForRow(1, kPrompt + typed));
  job.Resize(10, 40);
  ASSERT_TRUE(job.WaitFor([&](const VtermScreen& s) { return s.RowText(1) == (kPrompt + typed).substr(0, 40); }))
      << screen.RowText(1);
  job.Settle(200ms);
  EXPECT_EQ(screen.RowText(1), (kPrompt + typed).substr(0, 40));
  for (int row = 2; row <= 10; ++row) EXPECT_EQ(Trimmed(screen, row), "") << "row " << row;  // nothing wrapped
  ExpectRed(screen, 10, 40);

  job.Resize(25, 80);
  ASSERT_TRUE(job.WaitFor([&](const VtermScreen& s) { return Trimmed(s, 1) == kPrompt + typed; }))
      << Trimmed(screen, 1);
  job.Settle(200ms);
  ExpectRed(screen, 25, 80);
  EXPECT_EQ(screen.CursorColumn(), static_cast<int>(kPrompt.size() + typed.size()) + 1);
  job.Type("\x1b");  // Esc erases the line
  ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return Trimmed(s, 1) == kTrimmedPrompt; }));
  job.Type("60\r");
  ASSERT_NO_FATAL_FAILURE(ExpectSixtyDigitListing(job));
  EndWithAKey(job);
}

// With standard input a pipe that has nothing yet, the key waits wait on
// the pipe, not the terminal; a resize meanwhile still redraws the screen
// at once, for the size it has now.
TEST_F(TerminalRunTest, ResizedWhileWaitingForPipedInputTheScreenIsRedrawn) {
  PtyOptions options;
  options.stdinFromPipe = true;
  PtySession& session = Start(options);
  const VtermScreen& screen = session.screen();
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return DrawnWith(s, 23, kContinueLine); }));
  session.Settle(200ms);
  // Rows 15 to 24 of the title screen, clipped at 40 columns.
  session.Resize(10, 40);
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return s.RowText(9) == kContinueLine.substr(0, 40); },
                              5s))
      << screen.RowText(9);
  EXPECT_EQ(screen.RowText(5), kCreditLine.substr(0, 40));
  for (const int row : {1, 2, 3, 4, 6, 7, 8, 10}) EXPECT_EQ(Trimmed(screen, row), "") << "row " << row;
  ExpectRed(screen, 10, 40);

  session.Type("x60\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 8)); }));
  session.Resize(25, 80);  // at the final wait, its key not typed yet
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return DrawnWith(s, 5, kSixtyFirstLine); }, 5s))
      << Trimmed(screen, 5);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "60");
  ExpectRed(screen, 25, 80);
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  ExpectLeftAsFound(session, 9);
}

// A terminal smaller than the screen from the start: each row shows as much
// of the screen's row as fits, and nothing wraps onto the next; the rows
// shown end with the print position's row (24 at the title, 9 after the
// listing of 60 digits) or, where all of them fit, with that of the listing.
TEST_F(TerminalJobTest, SmallTerminalFromTheStartShowsTheScreenClipped) {
  struct Size {
    int rows, columns;
  };
  for (const Size size : {Size{12, 30}, Size{23, 79}, Size{3, 10}, Size{1, 1}}) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    JobOptions options;
    options.rows = size.rows;
    options.columns = size.columns;
    PtyJob& job = Start(options);
    VtermScreen& screen = job.screen();
    auto clipped = [&](const std::string& text) {
      return text.substr(0, static_cast<std::size_t>(size.columns)) +
             std::string(static_cast<std::size_t>(size.columns) - std::min<std::size_t>(text.size(), size.columns), ' ');
    };
    // The title screen: its rows 9 and 11 where they are shown.
    ASSERT_TRUE(job.WaitFor([&](const VtermScreen& s) { return s.Cell(size.rows, size.columns).background == 1; }));
    job.Settle(200ms);
    const int titleFirst = 24 - size.rows + 1;
    if (titleFirst <= 9) {
      EXPECT_EQ(screen.RowText(9 - titleFirst + 1), clipped(kTitleLine));
      EXPECT_EQ(screen.RowText(11 - titleFirst + 1), clipped(kFormulaLine));
      EXPECT_EQ(Trimmed(screen, 10 - titleFirst + 1), "");
      EXPECT_EQ(Trimmed(screen, 12 - titleFirst + 1), "");
    }
    if (titleFirst <= 23) {
      EXPECT_EQ(screen.RowText(23 - titleFirst + 1), clipped(kContinueLine));
    }
    ExpectRed(screen, size.rows, size.columns);
    job.Type("x");
    job.Type("60\r");
    job.Settle(500ms);
    // The listing: prompt, time stamp, empty row, "pi=3.", two rows of groups,
    // empty row, time stamp; the print position on row 9 below it.
    const std::string rows[] = {kPrompt + "60", "", "", kResultHead, kSixtyFirstLine, kSixtyLastLine, "", "", ""};
    const int first = std::max(1, 9 - size.rows + 1);
    for (int shown = 1; shown <= std::min(size.rows, 9); ++shown) {
      const int row = shown + first - 1;
      if (row == 2 || row == 8) {
        const std::string stamp = Trimmed(screen, shown);
        EXPECT_TRUE(stamp.size() == std::min<std::size_t>(8, size.columns) &&
                    (size.columns < 8 || IsTimeStamp(stamp)))
            << "row " << row << ": " << stamp;
      } else {
        EXPECT_EQ(screen.RowText(shown), clipped(rows[row - 1])) << "row " << row;
      }
    }
    EndWithAKey(job);
  }
}

// On 40 by 12 the listing of 1000 digits (rows 1 to 23) ends in view: its
// last groups and the end time stamp on the terminal's last rows.
TEST_F(TerminalJobTest, ShortTerminalShowsTheEndOfTheListing) {
  JobOptions options;
  options.rows = 12;
  options.columns = 40;
  PtyJob& job = Start(options);
  VtermScreen& screen = job.screen();
  ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return s.Cell(12, 40).background == 1; }));
  job.Type("x1000\r");
  // The print position is row 24: rows 13 to 24 are shown.
  ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 11)); })) << Trimmed(screen, 11);
  EXPECT_EQ(Trimmed(screen, 10), "");
  EXPECT_EQ(Trimmed(screen, 12), "");
  EXPECT_EQ(screen.RowText(9), " 1712 2680 6613 0019 2787 6611 1959 0921");  // row 21, clipped at 40
  EndWithAKey(job);
}

// A terminal that tells no size (0 by 0) is taken as the full screen.
TEST_F(TerminalJobTest, TerminalWithoutASizeGetsTheWholeScreen) {
  JobOptions options;
  options.rows = 0;
  options.columns = 0;
  options.screenRows = 25;
  options.screenColumns = 80;
  PtyJob& job = Start(options);
  VtermScreen& screen = job.screen();
  ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return DrawnWith(s, 23, kContinueLine); }))
      << Trimmed(screen, 23);
  EXPECT_EQ(Trimmed(screen, 9), kTitleLine);
  ExpectRed(screen, 25, 80);
  job.Type("x60\r");
  ASSERT_NO_FATAL_FAILURE(ExpectSixtyDigitListing(job));
  EndWithAKey(job);
}

}  // namespace
}  // namespace tarnovik::terminal_tests
