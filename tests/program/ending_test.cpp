// The end of a run that nothing holds up: a kill ends the program however
// full its terminal is, and keys that make the terminal's signals, typed in
// the last moment of a run, do not change how it ends.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/pty/program_run.h"

namespace tarnovik::terminal_tests {
namespace {

// Typed into a full entry line, each character is refused with the bell;
// with nobody reading the terminal, its buffer fills with bells and the
// program waits there to write the next. A signal that ends the run must
// end it all the same, within a fraction of a second, and put the
// terminal's settings back.
class BlockedTerminalTest : public TerminalJobTest, public ::testing::WithParamInterface<int> {};

TEST_P(BlockedTerminalTest, KillEndsTheRunAndPutsTheSettingsBack) {
  const int signal = GetParam();
  PtyJob& job = StartAtEntry();
  job.Type(std::string(255, '7'));
  ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return Trimmed(s, 4).size() == 32; }));
  job.StopReading();
  // Far more bells than a pseudo-terminal's buffer holds, typed as long as
  // the program takes them (then the terminal's input is full too).
  job.TypeWhileReading(std::string(96 * 1024, '8'), std::chrono::seconds(3));
  const auto start = std::chrono::steady_clock::now();
  job.Signal(signal);
  const std::optional<int> status = job.WaitForExit(std::chrono::seconds(3));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(status) << "still running 3 s after " << strsignal(signal);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << Describe(status);
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_TRUE(SettingsAsAtStart(job));
}

INSTANTIATE_TEST_SUITE_P(Signals, BlockedTerminalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Ctrl+\ or Ctrl+Z typed right behind the final key, in the moment between
// the terminal's settings coming back and the process's end, as a job of a
// shell: the run still ends with status 0, never by a signal and never
// stopped.
TEST_F(TerminalJobTest, QuitOrStopKeysBehindTheFinalKeyDoNotChangeTheEnd) {
  for (const std::string keys : {"\x1c", "\x1a", "\x03", "\x1c\x1a", "\x1a\x1c\x1c"}) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("keys of " + std::to_string(keys.size()) + " bytes from " + std::to_string(keys[0]) + ", round " +
                   std::to_string(round));
      PtyJob& job = StartAtEntry();
      // Enough digits for the evaluation's threads, whose end at the exit
      // takes a moment.
      job.Type("20000\r");
      ASSERT_TRUE(job.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 23)); }));
      // The final key, then the keys again and again until the program has
      // ended: some come after its terminal's settings are back. A stopped
      // job would show as Stopped, and stay so.
      job.Type(" ");
      job.TypeUntilTheEnd(keys);
      EXPECT_NE(job.CurrentState(), PtyJob::State::Stopped);
      const std::optional<int> status = job.WaitForExit(std::chrono::seconds(10));
      ASSERT_TRUE(ExitedWithZero(status)) << Describe(status);
      job_.reset();
    }
  }
}

}  // namespace
}  // namespace tarnovik::terminal_tests
