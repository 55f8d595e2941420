// Interruptions: Ctrl+C and Ctrl+\ typed, and the signals that end a run,
// each leaving the terminal as it was found.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty/program_run.h"

namespace tarnovik::terminal_tests {
namespace {

// The break keys: Ctrl+C, Ctrl+\ and, on the Linux console, its Pause key.
TEST_F(TerminalRunTest, BreakKeysInterruptTheEntry) {
  struct BreakKey {
    const char* what;
    std::string bytes;
    std::string term;
  };
  for (const BreakKey& key : {BreakKey{"Ctrl+C", "\x03", "xterm-256color"},
                              BreakKey{"Ctrl+\\", "\x1c", "xterm-256color"}, BreakKey{"Pause", "\x1b[P", "linux"}}) {
    SCOPED_TRACE(key.what);
    PtyOptions options;
    options.environment = {"TERM=" + key.term, "LANG=C.UTF-8"};
    PtySession& session = StartAtEntry(std::move(options));
    const VtermScreen& screen = session.screen();
    session.Type("12");
    ASSERT_TRUE(session.WaitForRow(1, kPrompt + "12"));
    // Keys typed behind the break are thrown away, unread; one key typed
    // once the report waits ends the run.
    session.Type(key.bytes + "zz\x1b[A");
    ASSERT_TRUE(session.WaitForRow(2, kPressAnyKey)) << Trimmed(screen, 2);
    EXPECT_EQ(Trimmed(screen, 1), kPrompt + "12" + kInterrupted);
    session.Settle();
    int status = 0;
    EXPECT_EQ(::waitpid(session.Pid(), &status, WNOHANG), 0) << "a key typed ahead ended the wait";
    session.Type("\r");
    EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
    EXPECT_EQ(Trimmed(screen, 1), kPrompt + "12" + kInterrupted);
    ExpectLeftAsFound(session, 3);
  }
}

TEST_F(TerminalRunTest, CtrlBackslashAtAKeyWaitIsIgnored) {
  PtySession& session = Start();
  const VtermScreen& screen = session.screen();
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  session.Type("\x1c");
  session.Settle();
  EXPECT_EQ(Trimmed(screen, 9), kTitleLine);
  EXPECT_EQ(Trimmed(screen, 1), "");
  session.Type("x");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt));
}

TEST_F(TerminalRunTest, CtrlBackslashAtTheFinalWaitIsIgnored) {
  PtySession& session = StartAtEntry();
  session.Type("0\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 7)); }));
  session.Type("\x1c");
  session.Settle();
  int status = 0;
  EXPECT_EQ(::waitpid(session.Pid(), &status, WNOHANG), 0) << "the run ended on Ctrl+\\";
  session.Type("\x03");  // Ctrl+C ends a key wait like any other key
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  ExpectLeftAsFound(session, 8);
}

TEST_F(TerminalRunTest, SigtermDuringTheComputationPutsTheTerminalBack) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("131000\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 2)); }));
  session.Signal(SIGTERM);
  EXPECT_EQ(ExitCode(session.WaitForExit()), -SIGTERM);
  EXPECT_TRUE(SettingsAsAtStart(session));
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(screen.CursorColumn(), 1);
  session.screen().Feed("$");
  EXPECT_EQ(screen.Cell(screen.CursorRow(), 1).background, -1);
}

// Whatever signal ends the run, the terminal is put back first.
TEST_F(TerminalRunTest, FatalSignalsAtTheEntryPutTheTerminalBack) {
  std::vector<int> signals = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS,  SIGIO};
#if defined(SIGPWR)
  signals.push_back(SIGPWR);
#endif
#if defined(SIGSTKFLT)
  signals.push_back(SIGSTKFLT);
#endif
#if defined(SIGEMT)
  signals.push_back(SIGEMT);
#endif
  for (int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    PtySession& session = StartAtEntry();
    session.Type("12");
    ASSERT_TRUE(session.WaitForRow(1, kPrompt + "12"));
    session.Signal(signal);
    EXPECT_EQ(ExitCode(session.WaitForExit()), -signal);
    // Mid-row: the cursor goes to column 1 of the row below.
    ExpectLeftAsFound(session, 2);
  }
}

TEST_F(TerminalJobTest, HangUpAndQuitDuringTheComputation) {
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

}  // namespace
}  // namespace tarnovik::terminal_tests
