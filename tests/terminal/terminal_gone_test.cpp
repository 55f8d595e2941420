// A terminal that goes away during a run ends it.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_run.h"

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

}  // namespace
}  // namespace tarnovik::terminal_tests
