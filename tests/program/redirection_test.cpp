// Standard input or output that is not the terminal.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/pty/program_run.h"

namespace tarnovik::terminal_tests {
namespace {

TEST_F(TerminalRunTest, RedirectedOutputGoesToThePipeAndTheScreenToTheTerminal) {
  PtyOptions options;
  options.redirectStdout = true;
  PtySession& session = Start(options);
  const VtermScreen& screen = session.screen();
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return s.Cell(25, 80).background == 1; }));
  session.Type("x");
  session.Type("10\r");
  const std::string listed = kResultHead + "\r\n 1415 9265 3589\r\n\r\n";
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) {
    const std::string& out = session.RedirectedOutput();
    const std::size_t at = out.find(listed);
    return at != std::string::npos && out.size() >= at + listed.size() + 10;
  })) << session.RedirectedOutput();
  // The screen has the red colours and the echo of the entry.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return Trimmed(s, 1).substr(0, 2) == "10"; }));
  EXPECT_EQ(screen.Cell(1, 1).background, 1);
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  const std::string& out = session.RedirectedOutput();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.rfind(kTitleLine + "\r\n" + kFormulaLine + "\r\n" + kCreditLine + "\r\n" + kContinueLine + "\r\n", 0),
            0u);
  EXPECT_TRUE(SettingsAsAtStart(session));
  // What reads the texts may show them on this terminal: the end leaves a
  // fresh line at the bottom, below all of it.
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(Trimmed(screen, 25), "");
  EXPECT_EQ(screen.Cell(24, 1).background, 1);  // row 25 of the screen, scrolled up
}

TEST_F(TerminalRunTest, RedirectedInputStillDrawsOnTheTerminalAndPutsItBack) {
  PtyOptions options;
  options.stdinFromPipe = true;
  PtySession& session = Start(options);
  const VtermScreen& screen = session.screen();
  session.Type("x10\r ");
  session.CloseInput();
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  EXPECT_EQ(Trimmed(screen, 4), kResultHead);
  EXPECT_EQ(Trimmed(screen, 5), " 1415 9265 3589");
  EXPECT_TRUE(IsTimeStamp(Trimmed(screen, 7))) << Trimmed(screen, 7);
  ExpectLeftAsFound(session, 8);
}

TEST_F(TerminalRunTest, WithoutAnyTerminalNoEscapeCodeIsWritten) {
  PtyOptions options;
  options.noTerminal = true;
  PtySession& session = Start(options);
  session.Type("x10\r ");
  session.CloseInput();
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  const std::string& out = session.RedirectedOutput();  // standard output and error
  EXPECT_NE(out.find(kResultHead + "\r\n 1415 9265 3589\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_EQ(session.Output(), "");
}

// Standard output that cannot be written is no reader that has gone: the
// run ends with a line on standard error and exit status 1, so that output
// cut off is not taken for the whole of it.
TEST_F(TerminalRunTest, StandardOutputThatCannotBeWrittenEndsTheRunWithStatus1) {
  PtyOptions options;
  options.noTerminal = true;
  options.stdoutFile = "/dev/full";
  PtySession& session = Start(options);
  session.Type("x100\r ");
  session.CloseInput();
  EXPECT_EQ(ExitCode(session.WaitForExit()), 1);
  EXPECT_EQ(session.RedirectedOutput(),
            std::string(testing::expected::cannotWriteOutput) + std::strerror(ENOSPC) + "\n");
}

// Standard output that cannot be written although the terminal is there:
// closed (tarnovik >&-), where the terminal, opened by name, must not take
// the free number 1 and so pass for standard output; and the terminal itself
// open for reading only (tarnovik 1</dev/tty), whose EBADF is no terminal
// that has hung up (EIO), also where the texts go out as lines (TERM=dumb).
TEST(TerminalUnwritableStdoutTest, StandardOutputThatCannotBeWrittenEndsTheRunWithStatus1) {
  struct Case {
    const char* redirection;
    const char* term;
  };
  for (const Case& c : {Case{">&-", "TERM=xterm-256color"}, Case{"1</dev/tty", "TERM=xterm-256color"},
                        Case{"1</dev/tty", "TERM=dumb"}}) {
    SCOPED_TRACE(std::string(c.redirection) + " " + c.term);
    PtyOptions options;
    options.environment = {c.term, "LANG=C.UTF-8"};
    options.arguments = {"-c", std::string("exec \"$0\" ") + c.redirection, TARNOVIK_PROGRAM};
    PtySession session("/bin/sh", options);
    // The title's texts cannot be written before the first key wait; should
    // the program wait all the same, these keys take it to its end.
    session.Type("x60\r ");
    EXPECT_EQ(ExitCode(session.WaitForExit()), 1) << session.Output();
    const std::string message = std::string(testing::expected::cannotWriteOutput) + std::strerror(EBADF);
    EXPECT_NE(session.Output().find(message), std::string::npos) << session.Output();
    EXPECT_TRUE(SettingsAsAtStart(session));
  }
}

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

// What the terminal received with the carriage returns taken out: a text
// that the terminal's output processing (ONLCR) also passes gets CR CR LF.
std::string WithoutReturns(const std::string& out) {
  std::string lines;
  for (const char c : out)
    if (c != '\r') lines += c;
  return lines;
}

// Standard output through a pipe to a program that shows it on the same
// terminal: the shell's next line comes on a row of its own, not over the
// listing.
TEST(TerminalPipeTest, PipedThroughCatTheShellsNextLineHasARowOfItsOwn) {
  PtyOptions options;
  options.arguments = {"-c", "\"$0\" | cat; echo MARK", TARNOVIK_PROGRAM};
  PtySession session("/bin/sh", options);
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) { return session.Output().find(kContinueLine) != std::string::npos; }));
  session.Type("x60\r");
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) { return WithoutReturns(session.Output()).find(kSixtyLastLine + "\n") != std::string::npos; }));
  session.Settle();
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  const VtermScreen& screen = session.screen();
  int markRow = 0;
  for (int row = 1; row <= 25; ++row)
    if (screen.RowText(row).find("MARK") != std::string::npos) markRow = row;
  ASSERT_NE(markRow, 0) << session.Output();
  EXPECT_EQ(Trimmed(screen, markRow), "MARK");
}

// On a plain terminal: the end of a 60-digit listing, then the final key
// wait's key, and the run's end.
void FinishSixtyDigits(PtySession& session) {
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) {
    return WithoutReturns(session.Output()).find(kSixtyLastLine + "\n\n") != std::string::npos;
  })) << session.Output();
  session.Settle();
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
}

// A terminal that takes no escape sequence (TERM dumb or unset) gets the
// texts as plain lines; a key wait takes one keystroke, and the entry is
// read in the terminal's own line mode, with its echo and erase.
TEST(PlainTerminalTest, NoEscapeSequenceAndTheTerminalsOwnLineMode) {
  for (const std::vector<std::string>& environment :
       {std::vector<std::string>{"TERM=dumb", "LANG=C.UTF-8"}, std::vector<std::string>{"LANG=C.UTF-8"}}) {
    SCOPED_TRACE(environment.front());
    PtyOptions options;
    options.environment = environment;
    PtySession session(TARNOVIK_PROGRAM, options);
    ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) {
      return WithoutReturns(session.Output()).find(kContinueLine + "\n") != std::string::npos;
    })) << session.Output();
    session.Type("x");
    ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) { return session.Output().find(kPrompt) != std::string::npos; }));
    session.Type("6x\x7f" "0\r");  // DEL erases the x, as the terminal's line mode does
    FinishSixtyDigits(session);
    const std::string out = WithoutReturns(session.Output());
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    for (const std::string& text : {kTitleLine, kFormulaLine, kCreditLine, kContinueLine, "\n" + kResultHead + "\n",
                                    kSixtyFirstLine + "\n"})
      EXPECT_NE(out.find(text), std::string::npos) << text;
    // The terminal's echo of Enter ended the typed line: the time stamp
    // comes on the next row, with no empty row between.
    const std::size_t echoEnd = out.find('\n', out.find(kPrompt));
    ASSERT_NE(echoEnd, std::string::npos) << out;
    EXPECT_TRUE(IsTimeStamp(out.substr(echoEnd + 1, out.find('\n', echoEnd + 1) - echoEnd - 1))) << out;
    EXPECT_TRUE(SettingsAsAtStart(session));
  }
}

// Keys typed ahead of a key wait: the wait takes one keystroke (a letter,
// a sequence: the cursor key Up, a character that code page 437 lacks; a
// Ctrl+Break before it is passed over), and the rest is the entry's line.
TEST(PlainTerminalTest, AKeyWaitLeavesTheKeysTypedAfterItsKeystroke) {
  for (const std::string& keystroke :
       {std::string("x"), std::string("\x1b[A"), std::string("\xE2\x82\xAC"), std::string("\x1c" "x")}) {
    SCOPED_TRACE(keystroke);
    PtyOptions options;
    options.environment = {"TERM=dumb", "LANG=C.UTF-8"};
    PtySession session(TARNOVIK_PROGRAM, options);
    // Typed once the wait has the keyboard in raw mode: before, Ctrl+\ would
    // be the terminal's quit signal.
    ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) {
      return session.Output().find(kContinueLine) != std::string::npos && (session.Settings().c_lflag & ICANON) == 0;
    }));
    session.Type(keystroke + "60\r");
    FinishSixtyDigits(session);
  }
}

TEST(PlainTerminalTest, CtrlCInterruptsTheEntryAsTheTerminalDoes) {
  PtyOptions options;
  options.environment = {"TERM=dumb", "LANG=C.UTF-8"};
  PtySession session(TARNOVIK_PROGRAM, options);
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) { return session.Output().find(kContinueLine) != std::string::npos; }));
  session.Type("x");
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) { return session.Output().find(kPrompt) != std::string::npos; }));
  session.Type("12\x03");
  EXPECT_EQ(ExitCode(session.WaitForExit()), -SIGINT);
  EXPECT_TRUE(SettingsAsAtStart(session));
}

}  // namespace
}  // namespace tarnovik::terminal_tests
