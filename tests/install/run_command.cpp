/*
 * Runs a program with pipes as its three standard streams and collects what it writes. The input
 * is written in full before the spawn, one poll loop then drains both output pipes until they end
 * or the time is up, and only after that is the child reaped, so a full pipe cannot block it while
 * the parent waits for its exit. Pipe, spawn, timeout and signal failures are told in the result's
 * failure text, with the status left at -1.
 */
#include "install/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tarnovik::install {
namespace {

// The -1 makes a second call harmless, lets closeAll run at any stage, and marks a finished stream
// for the poll loop.
void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Names are compared with their "=", so an override LC_ALL=C drops an inherited LC_ALL=... but
// leaves one named LC alone.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string current = *entry;
    const std::string name = current.substr(0, current.find('=') + 1);
    bool replaced = false;
    for (const auto& wanted : overrides) replaced = replaced || wanted.compare(0, name.size(), name) == 0;
    if (!replaced) merged.push_back(current);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

// The pointers borrow from the strings, which must outlive them unchanged; the null entry ends the
// list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& environment, std::chrono::seconds timeout) {
  CommandResult result;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  const auto closeAll = [&] {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]}) Close(*fd);
  };
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    result.failure = std::string("pipe: ") + std::strerror(errno);
    closeAll();
    return result;
  }
  // The whole input goes into the pipe before the program starts, so that no
  // write can meet a reader that has gone; the inputs of these tests are a
  // few bytes.
  if (input.size() > 65536 ||
      ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    result.failure = "input does not fit the pipe";
    closeAll();
    return result;
  }
  // With the write end closed, the program meets end of file after the input, at once if it is
  // empty.
  Close(in[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Blocked and ignored signals would otherwise be inherited from the test runner through exec.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args.at(0).c_str(), &actions, &attributes, Pointers(args).data(),
                                   Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The child has its own copies. A write end kept open here would hold back end of file, and the
  // loop below would run to the deadline.
  Close(in[0]);
  Close(out[1]);
  Close(err[1]);
  if (spawned != 0) {
    closeAll();
    result.failure = argv.at(0) + ": " + std::strerror(spawned);
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool timedOut = false;
  while (out[0] >= 0 || err[0] >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    // poll skips a negative descriptor, so a closed stream needs no special case. After EINTR the
    // zeroed revents make both streams wait for the next round.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int k = 0; k < 2; ++k) {
      int& fd = k == 0 ? out[0] : err[0];
      if (fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0)
        (k == 0 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR)
        Close(fd);
    }
  }
  Close(out[0]);
  Close(err[0]);
  // The child is not yet reaped, so its pid cannot have passed to another process.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  // Without the retry, an interrupted wait would leave status at 0, which reads as a successful
  // exit.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut)
    result.failure = argv.at(0) + ": still running after " + std::to_string(timeout.count()) + " s";
  else if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  else
    result.failure = argv.at(0) + ": ended by signal " + std::to_string(WTERMSIG(status));
  return result;
}

std::string Describe(const CommandResult& result) {
  std::string text = result.failure.empty() ? "exit status " + std::to_string(result.status) : result.failure;
  if (!result.errors.empty()) text += "\nstandard error:\n" + result.errors;
  return text;
}

}  // namespace tarnovik::install
