#pragma once
// Runs a program in a pseudo-terminal of its own, its output shown in a
// libvterm screen inside the test (driver.h). Every wait is bounded; the
// destructor kills a child that is still running.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty/driver.h"

namespace tarnovik::testing {

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8"};
  std::vector<std::string> arguments;  // after the program's name
  bool redirectStdout = false;  // standard output to a pipe the test reads
  bool stdinFromPipe = false;   // standard input the bytes given to Type
  // No terminal at all: a session of its own without a controlling
  // terminal, standard input, output and error all pipes.
  bool noTerminal = false;
  // With noTerminal: standard output this file instead (standard error stays
  // the pipe the test reads), or the pty, which is then not the program's
  // controlling terminal: its hang-up sends no SIGHUP.
  std::string stdoutFile;
  bool stdoutToTerminal = false;
  // Run as a job of a small shell of the test's own: in a process group of
  // its own in the foreground, so that SIGTSTP stops it, the shell taking
  // the terminal back while it is stopped.
  bool jobControl = false;
};

class PtySession : public PtyDriver {
 public:
  explicit PtySession(const std::string& program, PtyOptions options = {});
  ~PtySession() override;

  // Writes to the terminal, or to the standard input pipe where there is one.
  void Type(std::string_view bytes);
  void CloseInput();  // the end of piped standard input
  // The exit status as waitpid gives it, or nothing if the program does not
  // end within `timeout` (it is then killed).
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  void Signal(int signal);
  void HangUp();  // closes the terminal's master side
  // With jobControl: the signal to the job; the terminal's settings while the
  // job is stopped, or nothing if it does not stop in time; "fg".
  void SignalJob(int signal);
  std::optional<termios> WaitForStop(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Continue();

  const std::string& RedirectedOutput() const { return stdout_; }  // the pipe's bytes
  pid_t Pid() const { return pid_; }

 private:
  void Pump(int timeoutMs) override;

  int slave_ = -1;
  int stdoutPipe_ = -1;
  int stdinPipe_ = -1;
  int stopReports_ = -1;  // the shell's: settings at each stop
  int foreground_ = -1;   // to the shell: continue the job
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string stdout_;
};


}  // namespace tarnovik::testing
