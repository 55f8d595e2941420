// Standard input or output that is not the terminal.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_run.h"

namespace tarnovik::terminal_tests {
namespace {

// Splits the two destinations: the pipe must carry plain text without escape codes, while the
// terminal still gets the colours and the echo.
TEST_F(TerminalRunTest, RedirectedOutputGoesToThePipeAndTheScreenToTheTerminal) {
  PtyOptions options;
  options.redirectStdout = true;
  PtySession& session = Start(options);
  const VtermScreen& screen = session.screen();
  // Waits for the bottom right cell to turn red before the first key is typed.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return s.Cell(25, 80).background == 1; }));
  session.Type("x");
  session.Type("10\r");
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) {
    const std::string& out = session.RedirectedOutput();
    const std::size_t at = out.find("pi=3.\r\n 1415 9265 3589\r\n\r\n");
    // The text searched for is 26 bytes long (7 + 17 + 2); ten more must have arrived behind it
    // before the last key is sent.
    return at != std::string::npos && out.size() >= at + 26 + 10;
  })) << session.RedirectedOutput();
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  const std::string& out = session.RedirectedOutput();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  // rfind with position 0 can match only at the start, so this checks that the output begins with
  // these lines.
  EXPECT_EQ(out.rfind(kTitleLine + "\r\n" + kFormulaLine + "\r\n" + kCreditLine + "\r\n" + kContinueLine + "\r\n", 0),
            0u);
  // The screen has the red colours and the echo of the entry.
  EXPECT_EQ(screen.Cell(1, 1).background, 1);
  // The prompt isn't on the terminal here, so the row begins with the typed digits.
  EXPECT_EQ(Trimmed(screen, 1).substr(0, 2), "10");
  EXPECT_TRUE(testing::SameSettings(session.Settings(), session.SettingsAtStart()));
}

TEST_F(TerminalRunTest, RedirectedInputStillDrawsOnTheTerminalAndPutsItBack) {
  PtyOptions options;
  options.stdinFromPipe = true;
  PtySession& session = Start(options);
  const VtermScreen& screen = session.screen();
  // All the keys are sent ahead: "x" leaves the title, "10" and Enter are the entry, and the blank
  // answers the final wait.
  session.Type("x10\r ");
  session.CloseInput();
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  EXPECT_EQ(Trimmed(screen, 4), "pi=3.");
  EXPECT_EQ(Trimmed(screen, 5), " 1415 9265 3589");
  EXPECT_TRUE(IsTimeStamp(Trimmed(screen, 7))) << Trimmed(screen, 7);
  ExpectLeftAsFound(session, 8);
}

// The bell is ruled out along with escape codes, in standard output and error alike.
TEST_F(TerminalRunTest, WithoutAnyTerminalNoEscapeCodeIsWritten) {
  PtyOptions options;
  options.noTerminal = true;
  PtySession& session = Start(options);
  session.Type("x10\r ");
  session.CloseInput();
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  const std::string& out = session.RedirectedOutput();  // standard output and error
  EXPECT_NE(out.find("pi=3.\r\n 1415 9265 3589\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_EQ(session.Output(), "");
}

// Writing to a pipe without a reader raises SIGPIPE or fails with EPIPE. Neither may show: the
// status must be zero and the terminal restored.
TEST_F(TerminalJobTest, ReaderOfStandardOutputThatGoesAwayEndsTheRunQuietly) {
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

}  // namespace
}  // namespace tarnovik::terminal_tests
