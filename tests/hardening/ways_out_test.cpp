// Every way out of a run on a terminal leaves the terminal as it was found:
// its settings, the cursor shown in its own shape, the colours reset. And a
// terminal of a bad size gets a clipped screen, never a garbled one. The
// program runs as a job under a stand-in shell (pty_job.h).

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>

#include "pty_job.h"
#include "screen_checks.h"

namespace tarnovik::hardening {
namespace {

using namespace std::chrono_literals;
using testing::ExpectRed;
using testing::IsTimeStamp;
using testing::Trimmed;

const std::string kTitleLine = "  Pi-Berechnung nach Euler (1707 - 1783)";
const std::string kFormulaLine = "    (Pi^2)/8 = 1/1^2 + 1/3^2 + 1/5^2 + 1/7^2 + ...";
const std::string kContinueLine = "              ... weiter mit beliebiger Taste";
const std::string kPrompt = "how many digits? ";
const std::string kSixtyFirstLine =
    " 1415 9265 3589 7932 3846 2643 3832 7950 2884 1971 6939 9375 1058 2097 4944";

std::string Describe(std::optional<int> status) {
  if (!status) return "still running at the bound";
  if (WIFSIGNALED(*status)) return std::string("ended by ") + strsignal(WTERMSIG(*status));
  return "exit status " + std::to_string(WEXITSTATUS(*status));
}

bool ExitedWithZero(std::optional<int> status) { return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0; }

class WaysOutTest : public ::testing::Test {
 protected:
  PtyJob& Start(JobOptions options = {}) {
    job_.emplace(TARNOVIK_PROGRAM, options);
    return *job_;
  }
  PtyJob& StartAtEntry() {
    PtyJob& job = Start();
    EXPECT_TRUE(job.WaitForRow(23, kContinueLine)) << Trimmed(job.screen(), 23);
    job.Type("x");
    EXPECT_TRUE(job.WaitFor([](const VtermScreen& s) { return Trimmed(s, 1) == "how many digits?"; }));
    return job;
  }

  // The terminal as it was found: settings, the cursor shown in the
  // terminal's own shape, and whatever comes next in the terminal's colours.
  static void ExpectLeftAsFound(PtyJob& job) {
    VtermScreen& screen = job.screen();
    EXPECT_TRUE(SameSettings(job.Settings(), job.SettingsAtStart()))
        << "now    " << DescribeSettings(job.Settings()) << "\nbefore " << DescribeSettings(job.SettingsAtStart());
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_EQ(screen.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(screen.CursorColumn(), 1);
    const int row = screen.CursorRow();
    screen.Feed("$");
    EXPECT_EQ(screen.Cell(row, 1).background, -1);
    EXPECT_EQ(screen.Cell(row, 1).foreground, -1);
    EXPECT_EQ(job.Output().find("\x1b[?1049"), std::string::npos);
  }

  // The listing of 60 digits on rows 4 to 8 of a whole screen.
  static void ExpectSixtyDigitListing(PtyJob& job) {
    ASSERT_TRUE(job.WaitForRow(5, kSixtyFirstLine));
    ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 8)); }));
    EXPECT_EQ(Trimmed(job.screen(), 6), " 5923");
  }

  // The final key wait: one key ends the run with status 0, the terminal as found.
  static void EndWithAKey(PtyJob& job) {
    job.Type(" ");
    const std::optional<int> status = job.WaitForExit();
    EXPECT_TRUE(ExitedWithZero(status)) << Describe(status);
    ExpectLeftAsFound(job);
  }

  std::optional<PtyJob> job_;
};

TEST_F(WaysOutTest, HangUpAndQuitDuringTheComputation) {
  for (int signal : {SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    PtyJob& job = StartAtEntry();
    job.Type("131000\r");
    ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 2)); }));
    job.Signal(signal);
    const std::optional<int> status = job.WaitForExit();
    ASSERT_TRUE(status) << Describe(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << Describe(status);
    ExpectLeftAsFound(job);
  }
}

TEST_F(WaysOutTest, StoppedAtTheEntryTheTerminalIsAsFoundAndContinuedTheEntryGoesOn) {
  PtyJob& job = StartAtEntry();
  VtermScreen& screen = job.screen();
  job.Type("12");
  ASSERT_TRUE(job.WaitForRow(1, kPrompt + "12"));
  job.Signal(SIGTSTP);
  ASSERT_TRUE(job.WaitForState(PtyJob::State::Stopped, 5s));
  job.Settle(100ms);
  // Stopped, the program has given the terminal back as a shell needs it.
  ExpectLeftAsFound(job);
  screen.Feed("\x1b[2J\x1b[H[1]+  Stopped");  // what the shell might write meanwhile

  job.Signal(SIGCONT);
  ASSERT_TRUE(job.WaitForState(PtyJob::State::Running, 5s));
  ASSERT_TRUE(job.WaitForRow(1, kPrompt + "12")) << Trimmed(screen, 1);
  job.Settle(200ms);
  ExpectRed(screen, 25, 80);
  EXPECT_EQ(job.Settings().c_lflag & (ICANON | ECHO | ISIG), 0u) << "not back in raw mode";
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 20);
  job.Type("3\r");  // the line goes on: 123 digits
  ASSERT_TRUE(job.WaitForRow(1, kPrompt + "123"));
  ASSERT_TRUE(job.WaitForRow(4, "pi=3."));
  ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 9)); })) << Trimmed(screen, 9);
  EndWithAKey(job);
}

TEST_F(WaysOutTest, TerminalClosedDuringTheListingEndsTheRun) {
  PtyJob& job = StartAtEntry();
  job.Type("131000\r");
  ASSERT_TRUE(job.WaitFor([&](const VtermScreen&) { return job.Output().find("pi=3.") != std::string::npos; }));
  // The listing fills the terminal's buffer and waits; then the terminal goes.
  job.StopReading();
  job.Settle(300ms);
  job.CloseMaster();
  const std::optional<int> status = job.WaitForExit(10s);
  ASSERT_TRUE(status) << Describe(status);
  EXPECT_TRUE(ExitedWithZero(status) || (WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP)) << Describe(status);
}

TEST_F(WaysOutTest, ReaderOfStandardOutputThatGoesAwayEndsTheRunQuietly) {
  JobOptions options;
  options.stdoutToPipe = true;
  PtyJob& job = Start(options);
  // As with `tarnovik | head -c 1`: one byte is read, then the pipe is closed.
  ASSERT_TRUE(job.ReadPipeThenClose(1));
  EXPECT_EQ(job.PipeOutput().substr(0, 1), " ");
  job.Type("x");
  job.Type("10\r");
  const std::optional<int> status = job.WaitForExit(10s);
  EXPECT_TRUE(ExitedWithZero(status)) << Describe(status);
  ExpectLeftAsFound(job);
}

TEST_F(WaysOutTest, ResizedDuringTheEntryTheScreenIsClippedThenWhole) {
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
  ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return Trimmed(s, 1) == "how many digits?"; }));
  job.Type("60\r");
  ASSERT_NO_FATAL_FAILURE(ExpectSixtyDigitListing(job));
  EndWithAKey(job);
}

// A terminal smaller than the screen from the start: each row shows as much
// of the screen's row as fits, and nothing wraps onto the next.
TEST_F(WaysOutTest, SmallTerminalFromTheStartShowsTheScreenClipped) {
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
    // The title screen: its rows 9 and 11 where they fit.
    ASSERT_TRUE(job.WaitFor([&](const VtermScreen& s) { return s.Cell(size.rows, size.columns).background == 1; }));
    job.Settle(200ms);
    if (size.rows >= 11) {
      EXPECT_EQ(screen.RowText(9), clipped(kTitleLine));
      EXPECT_EQ(screen.RowText(11), clipped(kFormulaLine));
      EXPECT_EQ(Trimmed(screen, 10), "");
      EXPECT_EQ(Trimmed(screen, 12), "");
    }
    ExpectRed(screen, size.rows, size.columns);
    job.Type("x");
    job.Type("60\r");
    job.Settle(500ms);
    // The listing: prompt, time stamp, empty row, "pi=3.", two rows of groups, ...
    const std::string rows[] = {kPrompt + "60", "", "", "pi=3.", kSixtyFirstLine, " 5923", "", ""};
    for (int row = 1; row <= std::min(size.rows, 8); ++row) {
      if (row == 2 || row == 8) {
        const std::string stamp = Trimmed(screen, row);
        EXPECT_TRUE(stamp.size() == std::min<std::size_t>(8, size.columns) &&
                    (size.columns < 8 || IsTimeStamp(stamp)))
            << "row " << row << ": " << stamp;
      } else {
        EXPECT_EQ(screen.RowText(row), clipped(rows[row - 1])) << "row " << row;
      }
    }
    EndWithAKey(job);
  }
}

// A terminal that tells no size (0 by 0) is taken as the full screen.
TEST_F(WaysOutTest, TerminalWithoutASizeGetsTheWholeScreen) {
  JobOptions options;
  options.rows = 0;
  options.columns = 0;
  options.screenRows = 25;
  options.screenColumns = 80;
  PtyJob& job = Start(options);
  VtermScreen& screen = job.screen();
  ASSERT_TRUE(job.WaitForRow(23, kContinueLine)) << Trimmed(screen, 23);
  EXPECT_EQ(Trimmed(screen, 9), kTitleLine);
  ExpectRed(screen, 25, 80);
  job.Type("x60\r");
  ASSERT_NO_FATAL_FAILURE(ExpectSixtyDigitListing(job));
  EndWithAKey(job);
}

}  // namespace
}  // namespace tarnovik::hardening
