// A terminal that goes away during a run ends it.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>

#include "support/pty/program_run.h"

namespace tarnovik::terminal_tests {
namespace {

TEST_F(TerminalRunTest, TerminalThatGoesAwayEndsTheRun) {
  PtySession& session = StartAtEntry();
  session.HangUp();
  const std::optional<int> status = session.WaitForExit(std::chrono::seconds(10));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(ExitCode(status) == 0 || ExitCode(status) == -SIGHUP) << ExitCode(status);
}

TEST_F(TerminalJobTest, TerminalClosedDuringTheListingEndsTheRun) {
  PtyJob& job = StartAtEntry();
  // Nothing is read from the terminal any more: the listing fills its
  // buffer and waits there, or, written in few large pieces, gets through
  // to the final key wait; then the terminal goes.
  job.StopReading();
  job.Type("131000\r");
  job.Settle(1500ms);
  job.CloseMaster();
  const std::optional<int> status = job.WaitForExit(10s);
  ASSERT_TRUE(status) << Describe(status);
  EXPECT_TRUE(ExitedWithZero(status) || (WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP)) << Describe(status);
}

// Standard output a terminal that is not the program's controlling one (so
// no SIGHUP comes): once it has hung up, the failed write is the terminal
// gone, which ends the run quietly, not a write error.
TEST(PlainTerminalGoneTest, OutputTerminalThatHangsUpEndsTheRunQuietly) {
  PtyOptions options;
  options.environment = {"TERM=dumb", "LANG=C.UTF-8"};
  options.noTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session(TARNOVIK_PROGRAM, options);
  session.Type("x");
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) { return session.Output().find(kPrompt) != std::string::npos; }))
      << session.Output();
  session.HangUp();
  session.Type("60\r ");  // the time stamp then finds no terminal
  session.CloseInput();
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  EXPECT_EQ(session.RedirectedOutput(), "");
}

}  // namespace
}  // namespace tarnovik::terminal_tests
