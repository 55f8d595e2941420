// Stopped by Ctrl+Z or SIGTSTP, the terminal is as found; continued, the run
// goes on and the screen is drawn anew.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>

#include "support/pty/program_run.h"

namespace tarnovik::terminal_tests {
namespace {

TEST_F(TerminalRunTest, ContinuedAfterAStopTheScreenIsDrawnAnew) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("12");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "12"));
  session.Signal(SIGSTOP);
  session.Settle(std::chrono::milliseconds(100));
  session.screen().Feed("\x1b[0m\x1b[2J\x1b[Hjob stopped");  // what a shell might leave
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return DrawnWith(s, 1, kPrompt + "12"); }))
      << Trimmed(screen, 1);
  ExpectRed(screen, 25, 80);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorColumn(), 20);
  // SIGTSTP leaves the terminal as found (the orphaned test process is not
  // stopped by it), then raw mode and the screen come back.
  const std::size_t before = session.Output().size();
  session.Signal(SIGTSTP);
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) {
    return session.Output().find("\x1b[0;92;41m", session.Output().find("\x1b[r", before)) != std::string::npos;
  }));
  session.Settle();
  EXPECT_EQ(session.Settings().c_lflag & ICANON, 0u);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "12");
  session.Type("3\r");
  ASSERT_TRUE(session.WaitForRow(4, kResultHead));
}

TEST_F(TerminalRunTest, StoppedByCtrlZTheTerminalIsAsFoundAndComesBackOnContinue) {
  PtyOptions options;
  options.jobControl = true;
  PtySession& session = StartAtEntry(options);
  const VtermScreen& screen = session.screen();
  session.Type("12");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "12"));
  session.SignalJob(SIGTSTP);
  const std::optional<termios> whileStopped = session.WaitForStop();
  ASSERT_TRUE(whileStopped.has_value()) << "the job did not stop";
  EXPECT_TRUE(testing::SameSettings(*whileStopped, session.SettingsAtStart()))
      << "stopped " << testing::DescribeSettings(*whileStopped) << "\nbefore  "
      << testing::DescribeSettings(session.SettingsAtStart());
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
  session.screen().Feed("\x1b[0m\x1b[2J\x1b[H[1]+  Stopped\r\n$ fg\r\n");  // what a shell shows
  session.Continue();
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) {
    return Trimmed(s, 1) == kPrompt + "12" && s.CursorVisible() && s.CursorColumn() == 20;
  })) << Trimmed(screen, 1);
  ExpectRed(screen, 25, 80);
  EXPECT_EQ(Trimmed(screen, 2), "");
  EXPECT_EQ(session.Settings().c_lflag & (ICANON | ECHO | ISIG), 0u);
  session.Type("3\r");  // 123 digits: three rows of groups
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 9)); }));
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  ExpectLeftAsFound(session, 10);
}

TEST_F(TerminalJobTest, StoppedAtTheEntryTheTerminalIsAsFoundAndContinuedTheEntryGoesOn) {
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
  ASSERT_TRUE(job.WaitForRow(4, kResultHead));
  ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 9)); })) << Trimmed(screen, 9);
  EndWithAKey(job);
}

}  // namespace
}  // namespace tarnovik::terminal_tests
