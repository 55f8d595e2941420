/*
 * Runs a program as the foreground job of a forked shell process and drives it from the test
 * through the terminal's master side. The shell waits for the program and sends its pid and state
 * changes back as fixed-size events on a pipe. Pump reads those events along with the terminal and
 * the optional output pipe, so `state_` and `status_` change only while something is pumping. The
 * constructor returns once the pid has arrived; the destructor ends the program first and then
 * collects the shell.
 */
#include "support/pty/job.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "console/tty/write_all.h"

namespace tarnovik::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Written and read whole, one struct at a time. What `value` holds depends on `kind`: the pid, the
// stopping signal, 0, or for 'X' the raw wait status, so that an exit status of 3 arrives as 768
// on Linux.
struct Event {
  char kind;  // 'P' pid, 'S' stopped, 'C' continued, 'X' ended
  int value;
};

void Send(int fd, Event e) {
  while (::write(fd, &e, sizeof e) < 0 && errno == EINTR) {
  }
}

// The shell's side, after the fork: lead a session on the terminal, start
// the program in the foreground in a group of its own, report on it.
[[noreturn]] void RunShell(int slave, int events, int pipeWrite, int input, const std::string& program) {
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  ::signal(SIGHUP, SIG_IGN);  // the shell outlives a hang-up long enough to report
  ::signal(SIGTTOU, SIG_IGN);
  // Both sides of the fork set the group and the foreground, since either may run first. Each does
  // so while SIGTTOU is ignored: at its default, tcsetpgrp from a background group would stop the
  // caller.
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(slave, ::getpid());
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGTTOU, SIG_DFL);
    ::dup2(input >= 0 ? input : slave, STDIN_FILENO);
    ::dup2(pipeWrite >= 0 ? pipeWrite : slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) ::close(slave);
    if (pipeWrite > STDERR_FILENO) ::close(pipeWrite);
    if (input > STDERR_FILENO) ::close(input);
    ::close(events);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    char term[] = "TERM=xterm-256color";
    char lang[] = "LANG=C.UTF-8";
    char* envp[] = {term, lang, nullptr};
    ::execve(path.c_str(), argv, envp);
    ::_exit(127);
  }
  ::setpgid(child, child);
  ::tcsetpgrp(slave, child);
  if (pipeWrite >= 0) ::close(pipeWrite);
  Send(events, {'P', child});
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WUNTRACED | WCONTINUED);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) ::_exit(1);
    if (WIFSTOPPED(status)) {
      Send(events, {'S', WSTOPSIG(status)});
    } else if (WIFCONTINUED(status)) {
      Send(events, {'C', 0});
    } else {
      Send(events, {'X', status});
      ::_exit(0);
    }
  }
}

}  // namespace

PtyJob::PtyJob(const std::string& program, JobOptions options) {
  const int slave = OpenTerminal(options.rows, options.columns);
  int events[2], out[2] = {-1, -1};
  if (::pipe(events) != 0) throw std::runtime_error("pipe failed");
  if (options.stdoutToPipe && ::pipe(out) != 0) throw std::runtime_error("pipe failed");
  int input = -1;
  if (options.stdinBytes) {
    const std::string& bytes = *options.stdinBytes;
    // A file without a name on disk. Its offset is shared with the forked processes, so without
    // the rewind the program would find the end of input at once.
    input = ::memfd_create("pty-job-input", 0);
    if (input < 0 || ::write(input, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::lseek(input, 0, SEEK_SET) != 0)
      throw std::runtime_error("memfd failed");
  }
  shell_ = ::fork();
  if (shell_ < 0) throw std::runtime_error("fork failed");
  if (shell_ == 0) {
    ::close(master_);
    ::close(events[0]);
    // With the shell's copy closed, the test holds the last reading end, and ReadPipeThenClose
    // leaves the program writing to a pipe without a reader.
    if (out[0] >= 0) ::close(out[0]);
    RunShell(slave, events[1], out[1], input, program);
  }
  if (input >= 0) ::close(input);
  ::close(slave);
  ::close(events[1]);
  if (out[1] >= 0) ::close(out[1]);
  events_ = events[0];
  pipe_ = out[0];
  ::fcntl(events_, F_SETFL, O_NONBLOCK);
  Event pid{};
  pollfd wait{events_, POLLIN, 0};
  if (::poll(&wait, 1, 10000) != 1 || ::read(events_, &pid, sizeof pid) != sizeof pid || pid.kind != 'P')
    throw std::runtime_error("the shell did not start the program");
  program_ = pid.value;
  // Each dimension falls back by itself: the emulator's, then the terminal's, then 25 or 80. With
  // `rows` 0, a `screenRows` of 30 gives 30 rows and one of 0 gives 25.
  screen_.emplace(options.screenRows > 0 ? options.screenRows : (options.rows > 0 ? options.rows : 25),
                  options.screenColumns > 0 ? options.screenColumns : (options.columns > 0 ? options.columns : 80));
}

PtyJob::~PtyJob() {
  if (state_ != State::Exited && program_ > 0) {
    ::kill(program_, SIGKILL);
    ::kill(program_, SIGCONT);
  }
  if (shell_ > 0) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (::waitpid(shell_, nullptr, WNOHANG) == 0) {
      if (Clock::now() >= deadline) {
        ::kill(shell_, SIGKILL);
        ::waitpid(shell_, nullptr, 0);
        break;
      }
      ::usleep(10000);
    }
  }
  for (int fd : {events_, pipe_})
    if (fd >= 0) ::close(fd);
}

void PtyJob::Pump(int timeoutMs) {
  // poll skips negative descriptors, so -1 leaves out the terminal after StopReading, and a pipe
  // that is absent or closed.
  pollfd fds[3] = {{reading_ ? master_ : -1, POLLIN, 0}, {events_, POLLIN, 0}, {pipe_, POLLIN, 0}};
  if (::poll(fds, 3, timeoutMs) <= 0) return;
  if (fds[0].revents & POLLIN) ReadTerminal();
  if (fds[1].revents & POLLIN) {
    Event e{};
    // Takes every event queued, until the non-blocking pipe is empty; a stop and a continue read
    // together leave `state_` at Running.
    while (::read(events_, &e, sizeof e) == sizeof e) {
      if (e.kind == 'S') state_ = State::Stopped;
      if (e.kind == 'C') state_ = State::Running;
      if (e.kind == 'X') {
        state_ = State::Exited;
        status_ = e.value;
      }
    }
  }
  if (fds[2].revents & (POLLIN | POLLHUP)) testing::ReadPipe(pipe_, pipeOutput_);
}

void PtyJob::Type(std::string_view bytes) { tarnovik::WriteAll(master_, bytes); }

bool PtyJob::TypeWhileReading(std::string_view bytes, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const int flags = ::fcntl(master_, F_GETFL);
  ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  std::size_t done = 0;
  while (done < bytes.size() && state_ != State::Exited && Clock::now() < deadline) {
    // If each write is taken whole, 10000 bytes go as 4096, 4096 and 1808; after a short write
    // `done` moves on by what was taken. When the terminal takes nothing, Pump waits up to 5 ms
    // for output, which frees a program that is itself blocked on writing.
    const ssize_t n = ::write(master_, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
    if (n > 0) done += static_cast<std::size_t>(n);
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    Pump(n > 0 ? 0 : 5);
  }
  ::fcntl(master_, F_SETFL, flags);
  return done == bytes.size() || state_ == State::Exited;
}

void PtyJob::TypeUntilTheEnd(std::string_view keys, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const int flags = ::fcntl(master_, F_GETFL);
  ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  while (state_ == State::Running && Clock::now() < deadline) {
    if (::write(master_, keys.data(), keys.size()) < 0 && errno != EAGAIN && errno != EINTR) break;
    Pump(0);
  }
  ::fcntl(master_, F_SETFL, flags);
}

bool PtyJob::WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  lastOutput_ = std::max(lastOutput_, Clock::now());
  while (state_ != State::Exited && Clock::now() - lastOutput_ < quiet) {
    if (Clock::now() >= deadline) return false;
    Pump(10);
  }
  return true;
}

bool PtyJob::WaitForState(State state, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Compares the latest state reported: one already reached returns at once, and one entered and
  // left within a single Pump is not seen.
  while (state_ != state) {
    if (Clock::now() >= deadline) return false;
    Pump(10);
  }
  return true;
}

std::optional<int> PtyJob::WaitForExit(std::chrono::milliseconds timeout) {
  if (!WaitForState(State::Exited, timeout)) {
    ::kill(program_, SIGKILL);
    ::kill(program_, SIGCONT);
    // The shell reports the kill as 'X' too; reading it here keeps the destructor from signalling
    // that pid again.
    WaitForState(State::Exited, std::chrono::seconds(5));
    return std::nullopt;
  }
  for (int i = 0; i < 10; ++i) Pump(10);  // what it wrote last is still in the terminal
  return status_;
}

void PtyJob::Signal(int signal) { ::kill(program_, signal); }

bool PtyJob::ReadPipeThenClose(std::size_t bytes, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // ReadPipe sets `pipe_` to -1 at the end of the stream, which ends the wait; with fewer than
  // `bytes` caught the result is then false. A timeout leaves the pipe open.
  while (pipeOutput_.size() < bytes && pipe_ >= 0) {
    if (Clock::now() >= deadline) return false;
    Pump(10);
  }
  if (pipe_ >= 0) ::close(pipe_);
  pipe_ = -1;
  return pipeOutput_.size() >= bytes;
}

}  // namespace tarnovik::testing
