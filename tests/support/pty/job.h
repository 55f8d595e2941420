#pragma once
// The program as a job on a pseudo-terminal, under a small stand-in for a
// job-control shell: the shell leads the terminal's session and waits for
// the program, which runs in a process group of its own in the foreground.
// So SIGTSTP really stops the program (its group is not orphaned), and the
// test can look at the terminal while it is stopped. The program's output
// goes into a libvterm screen (driver.h); every wait is bounded.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "support/pty/driver.h"

namespace tarnovik::testing {

struct JobOptions {
  int rows = 25;  // the size the terminal reports; 0 by 0 is a terminal that tells none
  int columns = 80;
  int screenRows = 0;  // the emulator's own size; 0 for the reported one
  int screenColumns = 0;
  bool stdoutToPipe = false;  // standard output to a pipe the test reads
  std::optional<std::string> stdinBytes;  // standard input from a file holding these
};

class PtyJob : public testing::PtyDriver {
 public:
  enum class State { Running, Stopped, Exited };

  PtyJob(const std::string& program, JobOptions options = {});
  ~PtyJob() override;

  void Type(std::string_view bytes);
  // Types all of `bytes` while reading the program's output, so that neither
  // side can block the other however much there is; false if not done in time.
  // Up to 4 KB go in one write, so that an escape sequence arrives whole
  // rather than looking like a lone Esc to a program that waits for the rest.
  bool TypeWhileReading(std::string_view bytes, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Types `keys` again and again, as fast as the terminal takes them, until
  // the program has ended or stopped, or `timeout` has passed.
  void TypeUntilTheEnd(std::string_view keys, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until the program has written nothing for `quiet`, counted from
  // the call at the earliest, or has ended.
  bool WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  bool WaitForState(State state, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The wait status, or nothing if the program does not end in time (it is then killed).
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  void Signal(int signal);
  // Output is no longer read: the program blocks once the terminal's buffer is full.
  void StopReading() { reading_ = false; }
  // Standard output's pipe: waits for `bytes` of it, then closes the reading end.
  bool ReadPipeThenClose(std::size_t bytes, std::chrono::milliseconds timeout = std::chrono::seconds(20));

  const std::string& PipeOutput() const { return pipeOutput_; }
  State CurrentState() const { return state_; }

 private:
  void Pump(int timeoutMs) override;

  int events_ = -1;  // from the shell: the program's pid, then each change of its state
  int pipe_ = -1;
  pid_t shell_ = -1;
  pid_t program_ = -1;
  State state_ = State::Running;
  int status_ = 0;
  bool reading_ = true;
  std::string pipeOutput_;
};


}  // namespace tarnovik::testing
