/*
 * Starts a program on a pseudo-terminal, directly or under a small process that waits for it as a
 * job, and lets the test type to it, read its output and collect its wait status. The child's
 * streams are set up between fork and exec, where a later step may replace what an earlier one put
 * in place, so their order matters. Under job control a stop is a handshake: the terminal's
 * settings come back through WaitForStop, and Continue sends the byte that resumes the job.
 */
#include "support/pty/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/tty/write_all.h"

namespace tarnovik::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The child's shell: runs `path` as a foreground job and waits for it; at a
// stop it takes the terminal back, reports the terminal's settings and waits
// for the word to continue the job. Ends with the job's status (a signal as
// 128 + its number).
[[noreturn]] void RunAsJob(const char* path, char* const argv[], char* const envp[], int reports, int foreground) {
  ::signal(SIGTTOU, SIG_IGN);
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::close(reports);
    ::close(foreground);
    ::execve(path, argv, envp);
    ::_exit(127);
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) ::_exit(125);
    if (WIFSTOPPED(status)) {
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
      termios settings{};
      ::tcgetattr(STDIN_FILENO, &settings);
      if (::write(reports, &settings, sizeof settings) != sizeof settings) ::_exit(124);
      // Blocks until Continue writes its byte; ends with 123 if the writing end is closed instead.
      // The job gets the terminal back before SIGCONT, so that it does not resume in the
      // background.
      char go;
      if (::read(foreground, &go, 1) != 1) ::_exit(123);
      ::tcsetpgrp(STDIN_FILENO, job);
      ::kill(-job, SIGCONT);
      continue;
    }
    ::_exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
  }
}

}  // namespace

PtySession::PtySession(const std::string& program, PtyOptions options) {
  slave_ = OpenTerminal(options.rows, options.columns);
  if (options.noTerminal) options.redirectStdout = options.stdinFromPipe = true;
  int pipeFds[2] = {-1, -1};
  if (options.redirectStdout && ::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  int inputFds[2] = {-1, -1};
  if (options.stdinFromPipe && ::pipe(inputFds) != 0) throw std::runtime_error("pipe failed");

  // Local copies give execve writable strings. The pointers lead into them, so neither
  // `environment` nor `arguments` may change once its pointers are taken. The program gets exactly
  // these variables, none added from the test's own environment.
  std::vector<std::string> environment = options.environment;
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = program;
  std::vector<std::string> arguments = options.arguments;
  std::vector<char*> argvList = {path.data()};
  for (std::string& argument : arguments) argvList.push_back(argument.data());
  argvList.push_back(nullptr);
  char** argv = argvList.data();

  int reportFds[2] = {-1, -1};
  int foregroundFds[2] = {-1, -1};
  if (options.jobControl && (::pipe(reportFds) != 0 || ::pipe(foregroundFds) != 0))
    throw std::runtime_error("pipe failed");
  // A child that has gone must not take the test with it.
  ::signal(SIGPIPE, SIG_IGN);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The child: a session of its own with the pty as controlling terminal.
    ::close(master_);
    if (options.noTerminal) {
      ::setsid();
      ::dup2(pipeFds[1], STDERR_FILENO);
    } else if (::login_tty(slave_) != 0) {
      ::_exit(126);
    }
    if (options.redirectStdout) {
      ::dup2(pipeFds[1], STDOUT_FILENO);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
    }
    if (!options.stdoutFile.empty()) {
      // Comes after the pipe's dup2, so a named file wins over the pipe. Without O_CREAT the file
      // must already exist. O_CLOEXEC applies to the descriptor opened here, not to its copy as
      // standard output.
      const int file = ::open(options.stdoutFile.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) ::_exit(126);
    }
    if (options.noTerminal) {
      // A descriptor inherited, not opened, makes no controlling terminal.
      if (options.stdoutToTerminal && ::dup2(slave_, STDOUT_FILENO) < 0) ::_exit(126);
      ::close(slave_);
    }
    if (options.stdinFromPipe) {
      ::dup2(inputFds[0], STDIN_FILENO);
      ::close(inputFds[0]);
      ::close(inputFds[1]);
    }
    ::signal(SIGPIPE, SIG_DFL);
    if (options.jobControl) {
      ::close(reportFds[0]);
      ::close(foregroundFds[1]);
      RunAsJob(path.c_str(), argv, envp.data(), reportFds[1], foregroundFds[0]);
    }
    ::execve(path.c_str(), argv, envp.data());
    ::_exit(127);
  }
  if (options.redirectStdout) {
    ::close(pipeFds[1]);
    stdoutPipe_ = pipeFds[0];
  }
  if (options.stdinFromPipe) {
    ::close(inputFds[0]);
    // Close-on-exec keeps programs started later from holding this writing end, which would put
    // off the end of input after CloseInput.
    stdinPipe_ = inputFds[1];
    ::fcntl(stdinPipe_, F_SETFD, FD_CLOEXEC);
  }
  if (options.jobControl) {
    ::close(reportFds[1]);
    ::close(foregroundFds[0]);
    stopReports_ = reportFds[0];
    foreground_ = foregroundFds[1];
  }
  screen_.emplace(options.rows, options.columns);
}

void PtySession::SignalJob(int signal) {
  const pid_t job = ::tcgetpgrp(master_);
  // The check matters: for -1 the call would signal process 1, and for 0 the test's own group.
  if (job > 0) ::kill(-job, signal);
}

std::optional<termios> PtySession::WaitForStop(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // Checks for a report alternate with Pump, so that a program with much to write is not blocked
    // on a full terminal before it stops.
    pollfd report{stopReports_, POLLIN, 0};
    if (::poll(&report, 1, 10) == 1) {
      termios settings{};
      if (::read(stopReports_, &settings, sizeof settings) != sizeof settings) return std::nullopt;
      for (int i = 0; i < 10; ++i) Pump(10);
      return settings;
    }
    Pump(10);
  }
  return std::nullopt;
}

void PtySession::Continue() {
  // The value is not looked at, but the count is: one byte is read per stop, so one sent with no
  // stop pending would resume the next stop at once.
  const char go = 'f';
  if (::write(foreground_, &go, 1) != 1) return;
}

PtySession::~PtySession() {
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (slave_ >= 0) ::close(slave_);
  if (stdoutPipe_ >= 0) ::close(stdoutPipe_);
  if (stdinPipe_ >= 0) ::close(stdinPipe_);
  if (stopReports_ >= 0) ::close(stopReports_);
  if (foreground_ >= 0) ::close(foreground_);
}

void PtySession::CloseInput() {
  if (stdinPipe_ >= 0) ::close(stdinPipe_);
  stdinPipe_ = -1;
}

void PtySession::Pump(int timeoutMs) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {stdoutPipe_, POLLIN, 0}};
  const nfds_t count = stdoutPipe_ >= 0 ? 2 : 1;
  if (::poll(fds, count, timeoutMs) <= 0) return;
  if (fds[0].revents & POLLIN) ReadTerminal();
  if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP))) ReadPipe(stdoutPipe_, stdout_);
}

// After CloseInput the pipe is -1, and the bytes go to the terminal instead.
void PtySession::Type(std::string_view bytes) { tarnovik::WriteAll(stdinPipe_ >= 0 ? stdinPipe_ : master_, bytes); }

std::optional<int> PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    // With job control `pid_` is the waiting process, so a job ended by SIGTERM (15) shows here as
    // exit status 143, not as a signal.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Once reaped, the pid may be given to another process; this flag keeps the destructor from
      // killing it.
      exited_ = true;
      // What the program wrote last is still in the pty.
      for (int i = 0; i < 20; ++i) Pump(10);
      return status;
    }
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      exited_ = true;
      return std::nullopt;
    }
    Pump(10);
  }
}

void PtySession::Signal(int signal) { ::kill(pid_, signal); }

void PtySession::HangUp() {
  CloseMaster();
  ::close(slave_);
  // Keeps the destructor from closing a descriptor number that may be in use again.
  slave_ = -1;
}

}  // namespace tarnovik::testing
