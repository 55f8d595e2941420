#pragma once
// The built program in a real terminal emulator: a pseudo-terminal whose
// output goes into libvterm, keys typed as the terminals send them. Two ways
// to run it: a session the test drives directly (pty/session.h), and a job
// under a stand-in job-control shell (pty/job.h), for stops and hang-ups.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "support/process/wait_status.h"
#include "support/pty/job.h"
#include "support/pty/screen_checks.h"
#include "support/pty/session.h"
#include "support/texts/expected_texts.h"

namespace tarnovik::terminal_tests {

using namespace std::chrono_literals;
using testing::Describe;
using testing::DescribeSettings;
using testing::ExitCode;
using testing::ExitedWithZero;
using testing::ExpectRed;
using testing::IsTimeStamp;
using testing::JobOptions;
using testing::PtyJob;
using testing::PtyOptions;
using testing::PtySession;
using testing::SameSettings;
using testing::Trimmed;
using testing::VtermScreen;

// The expected texts as std::string, for joining.
inline const std::string kTitleLine{testing::expected::title};
inline const std::string kFormulaLine{testing::expected::formula};
inline const std::string kCreditLine{testing::expected::credit};
inline const std::string kContinueLine{testing::expected::continueLine};
inline const std::string kPrompt{testing::expected::prompt};
// The prompt as a row shows it trimmed, without its trailing blank.
inline const std::string kTrimmedPrompt = testing::WithoutTrailingBlanks(kPrompt);
inline const std::string kCorrect{testing::expected::correctTheEntry};
inline const std::string kPressAnyKey{testing::expected::pressAnyKey};
inline const std::string kInterrupted{testing::expected::interrupted};
inline const std::string kResultHead{testing::expected::resultHead};
inline const std::string kSixtyFirstLine{testing::expected::sixtyDigitRows[0]};
inline const std::string kSixtyLastLine{testing::expected::sixtyDigitRows[1]};

// Keys as xterm sends them.
inline const std::string kLeft = "\x1b[D", kRight = "\x1b[C", kUp = "\x1b[A", kHome = "\x1b[H", kEnd = "\x1bOF",
                         kInsert = "\x1b[2~", kDelete = "\x1b[3~", kCtrlLeft = "\x1b[1;5D",
                         kCtrlRight = "\x1b[1;5C", kF1 = "\x1bOP";

// `row` shows `text`, and the whole 80 by 25 screen has been drawn: its last
// cell, which a redraw paints last, is red. A redraw may come in more than
// one read.
inline bool DrawnWith(const VtermScreen& screen, int row, const std::string& text) {
  return Trimmed(screen, row) == text && screen.Cell(25, 80).background == 1;
}

// The scroll area last set (CSI 1;n r) undone after it (CSI r), so that the
// whole screen scrolls again. Told from the bytes: on a terminal of 25 rows
// the area of rows 1 to 25 scrolls just as the whole screen does.
inline bool ScrollAreaUndone(const std::string& output) {
  std::size_t lastArea = std::string::npos;
  for (std::size_t at = output.find("\x1b[1;"); at != std::string::npos; at = output.find("\x1b[1;", at + 1)) {
    std::size_t end = at + 4;
    while (end < output.size() && output[end] >= '0' && output[end] <= '9') ++end;
    if (end > at + 4 && end < output.size() && output[end] == 'r') lastArea = at;
  }
  const std::size_t reset = output.rfind("\x1b[r");
  return lastArea != std::string::npos && reset != std::string::npos && reset > lastArea;
}

// The terminal's settings as they were when the program started; a failure
// shows both.
inline ::testing::AssertionResult SettingsAsAtStart(const testing::PtyDriver& terminal) {
  if (SameSettings(terminal.Settings(), terminal.SettingsAtStart())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "now    " << DescribeSettings(terminal.Settings()) << "\nbefore "
                                       << DescribeSettings(terminal.SettingsAtStart());
}

// The prompt on `row`, its cursor shown where the typing begins.
inline bool PromptWaiting(const VtermScreen& screen, int row) {
  return Trimmed(screen, row) == kTrimmedPrompt && screen.CursorVisible() && screen.CursorRow() == row &&
         screen.CursorColumn() == 18;
}

// The program run directly on the terminal.
class TerminalRunTest : public ::testing::Test {
 protected:
  PtySession& Start(PtyOptions options = {}) {
    session_.emplace(TARNOVIK_PROGRAM, std::move(options));
    return *session_;
  }
  // Title, a key, the prompt.
  PtySession& StartAtEntry(PtyOptions options = {}) {
    PtySession& session = Start(std::move(options));
    EXPECT_TRUE(session.WaitForRow(23, kContinueLine)) << Trimmed(session.screen(), 23);
    session.Type("x");
    EXPECT_TRUE(session.WaitFor([](const VtermScreen& s) { return PromptWaiting(s, 1); }));
    return session;
  }
  // The report's key wait on its row: after the pause, one key ends the run
  // with status 0.
  static void AnswerReportWait(PtySession& session, int row, std::string_view key) {
    ASSERT_TRUE(session.WaitForRow(row, kPressAnyKey));
    session.Settle();
    session.Type(key);
    EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  }
  void ExpectLeftAsFound(PtySession& session, int cursorRow) {
    const VtermScreen& screen = session.screen();
    EXPECT_TRUE(SettingsAsAtStart(session));
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_EQ(screen.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);  // DECSCUSR 0, libvterm's default
    EXPECT_EQ(screen.CursorRow(), cursorRow);
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(session.Output().find("\x1b[?1049"), std::string::npos);
    EXPECT_EQ(session.Output().find("\x1b" "c"), std::string::npos);
    // What comes next is in the terminal's own colours, and the whole
    // screen scrolls again.
    session.screen().Feed("$");
    EXPECT_EQ(screen.Cell(cursorRow, 1).background, -1);
    EXPECT_EQ(screen.Cell(cursorRow, 1).foreground, -1);
    EXPECT_TRUE(ScrollAreaUndone(session.Output()));
  }

  std::optional<PtySession> session_;
};

// The program as a job under a job-control shell, so that SIGTSTP really
// stops it and the test can look at the terminal meanwhile.
class TerminalJobTest : public ::testing::Test {
 protected:
  PtyJob& Start(JobOptions options = {}) {
    job_.emplace(TARNOVIK_PROGRAM, options);
    return *job_;
  }
  PtyJob& StartAtEntry() {
    PtyJob& job = Start();
    EXPECT_TRUE(job.WaitForRow(23, kContinueLine)) << Trimmed(job.screen(), 23);
    job.Type("x");
    EXPECT_TRUE(job.WaitFor([](const VtermScreen& s) { return Trimmed(s, 1) == kTrimmedPrompt; }));
    return job;
  }

  // The terminal as it was found: settings, the cursor shown in the
  // terminal's own shape, whatever comes next in the terminal's colours, and
  // the whole screen scrolling.
  static void ExpectLeftAsFound(PtyJob& job) {
    VtermScreen& screen = job.screen();
    EXPECT_TRUE(SettingsAsAtStart(job));
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_EQ(screen.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(screen.CursorColumn(), 1);
    const int row = screen.CursorRow();
    screen.Feed("$");
    EXPECT_EQ(screen.Cell(row, 1).background, -1);
    EXPECT_EQ(screen.Cell(row, 1).foreground, -1);
    EXPECT_EQ(job.Output().find("\x1b[?1049"), std::string::npos);
    EXPECT_TRUE(ScrollAreaUndone(job.Output()));
  }

  // The listing of 60 digits on rows 4 to 8 of a whole screen.
  static void ExpectSixtyDigitListing(PtyJob& job) {
    ASSERT_TRUE(job.WaitForRow(5, kSixtyFirstLine));
    ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 8)); }));
    EXPECT_EQ(Trimmed(job.screen(), 6), kSixtyLastLine);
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

}  // namespace tarnovik::terminal_tests
