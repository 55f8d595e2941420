/*
 * Spawns a program with its standard streams redirected, then feeds and drains them in one poll
 * loop until both output streams end or the time runs out. After that the child is reaped, and the
 * result gets either an exit status or a text in failure. The descriptors sit in one struct whose
 * destructor closes them, so the early returns need no cleanup of their own. The calling process
 * is left ignoring SIGPIPE.
 */
#include "support/process/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace tarnovik::testing {
namespace {

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  // The -1 makes a second call harmless, which the destructor of Pipes relies on after the
  // explicit closes.
  fd = -1;
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string current = *entry;
    // The name keeps its '=', so the entry PATH=/bin gives way to an override PATH=/x but not to
    // PATHS=/x.
    const std::string name = current.substr(0, current.find('=') + 1);
    bool replaced = false;
    for (const auto& wanted : overrides) replaced = replaced || wanted.compare(0, name.size(), name) == 0;
    if (!replaced) merged.push_back(current);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

// The pointers lead into the strings themselves, which must outlive them unchanged. The closing
// null is the end mark that argv and environ need.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The file descriptors of one run, closed however it ends.
struct Pipes {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  int file = -1;  // the input as a file
  ~Pipes() {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1], &file}) Close(*fd);
  }
};

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input,
                         const CommandOptions& options) {
  // A program that ends before it has read all its input makes the write
  // fail with EPIPE rather than end this process.
  ::signal(SIGPIPE, SIG_IGN);
  CommandResult result;
  Pipes fds;
  if (options.inputFromFile) {
    fds.file = ::memfd_create("command-input", MFD_CLOEXEC);
    // Writing leaves the offset at the end of the file, and the child shares that offset, so
    // without the rewind it would find no input.
    if (fds.file < 0 || ::write(fds.file, input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
        ::lseek(fds.file, 0, SEEK_SET) != 0) {
      result.failure = std::string("input file: ") + std::strerror(errno);
      return result;
    }
  } else if (::pipe2(fds.in, O_CLOEXEC) != 0) {
    result.failure = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  if (::pipe2(fds.out, O_CLOEXEC) != 0 || ::pipe2(fds.err, O_CLOEXEC) != 0) {
    result.failure = std::string("pipe: ") + std::strerror(errno);
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 lose close-on-exec, so the child keeps 0, 1 and 2 while the pipe ends
  // themselves vanish at exec.
  posix_spawn_file_actions_adddup2(&actions, options.inputFromFile ? fds.file : fds.in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fds.out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds.err[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Blocked and ignored signals are inherited across exec. Without the mask and default sets, the
  // child would start with SIGPIPE ignored, as set above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(options.environment);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args.at(0).c_str(), &actions, &attributes, Pointers(args).data(),
                                   Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The child's ends are closed here too: while this process held a write end, the reads below
  // would never see end of file.
  Close(fds.file);
  Close(fds.in[0]);
  Close(fds.out[1]);
  Close(fds.err[1]);
  // posix_spawnp returns the error number rather than setting errno.
  if (spawned != 0) {
    result.failure = argv.at(0) + ": " + std::strerror(spawned);
    return result;
  }

  // The input goes in as the program takes it, while its output is read,
  // so that neither side waits for the other.
  std::size_t written = 0;
  // A blocking write of more than the pipe holds would stall here while the child may itself be
  // stalled on a full output pipe.
  if (fds.in[1] >= 0) ::fcntl(fds.in[1], F_SETFL, O_NONBLOCK);
  // With nothing to write, closing at once gives the child its end of input.
  if (input.empty()) Close(fds.in[1]);
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  while (fds.out[0] >= 0 || fds.err[0] >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    // poll skips negative descriptors and leaves their revents zero, so closed streams need no
    // special case.
    pollfd polled[3] = {{fds.out[0], POLLIN, 0}, {fds.err[0], POLLIN, 0}, {fds.in[1], POLLOUT, 0}};
    if (::poll(polled, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int k = 0; k < 2; ++k) {
      int& fd = k == 0 ? fds.out[0] : fds.err[0];
      if (fd < 0 || !(polled[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        std::string& into = k == 0 ? result.output : result.errors;
        // With keepOutput 10 and 8 bytes held, a read of 5 appends 2. Reading goes on past the
        // limit so that the child never blocks on a full pipe.
        const std::size_t room = options.keepOutput - std::min(options.keepOutput, into.size());
        into.append(buffer, std::min(static_cast<std::size_t>(n), room));
      } else if (n == 0 || errno != EINTR) {
        Close(fd);
      }
    }
    if (fds.in[1] >= 0 && (polled[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(fds.in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // EAGAIN and EINTR are tried again in a later round. Other errors, such as EPIPE, give up
      // the rest of the input.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) Close(fds.in[1]);
    }
  }
  // Closed before the wait, so that a child still reading its input meets the end of it.
  Close(fds.in[1]);
  if (result.timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested first, since the SIGKILL above would otherwise be reported as an ordinary end by
  // signal.
  if (result.timedOut)
    result.failure = argv.at(0) + ": still running after " + std::to_string(options.timeout.count()) + " ms";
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

}  // namespace tarnovik::testing
