/*
 * Spawns a program with its standard streams on pipes or in-memory files, feeds and drains the
 * pipes from one poll loop, then reaps the child and turns its end into a CommandResult. The loop
 * runs while an output or error pipe is open; the deadline or the caller's stopWhen can end it
 * early, and the child is then killed. A failed setup call or spawn returns at once with `failure`
 * set, and Pipes closes whatever was open by then.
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

// Setting -1 makes a second close harmless, which the destructor of Pipes relies on, and poll
// ignores a negative descriptor.
void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string current = *entry;
    // The name keeps its '=', so an override of PATH= does not replace PATHS=.
    const std::string name = current.substr(0, current.find('=') + 1);
    bool replaced = false;
    for (const auto& wanted : overrides) replaced = replaced || wanted.compare(0, name.size(), name) == 0;
    if (!replaced) merged.push_back(current);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

// The pointers reach into `strings`, which must outlive them unchanged; the closing null ends the
// list for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The file descriptors of one run, closed however it ends.
struct Pipes {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  int inFile = -1, outFile = -1;  // the input, the output as files
  ~Pipes() {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1], &inFile, &outFile}) Close(*fd);
  }
};

std::string Failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Up to `keep` bytes of `into` kept, the rest dropped.
void Keep(std::string& into, const char* bytes, std::size_t size, std::size_t keep) {
  // The inner min keeps the subtraction from wrapping: with keep 10 and 8 bytes held, 5 new bytes
  // add 2, and a full `into` adds none.
  into.append(bytes, std::min(size, keep - std::min(keep, into.size())));
}

// The whole of a file the program has written, from its start.
bool ReadBack(int fd, std::string& into, std::size_t keep) {
  // The child wrote through a duplicate of this descriptor, which shares its offset, so reading
  // would otherwise begin where the writing ended.
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) Keep(into, buffer, static_cast<std::size_t>(n), keep);
  }
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input,
                         const CommandOptions& options) {
  // A program that ends before it has read all its input makes the write
  // fail with EPIPE rather than end this process.
  ::signal(SIGPIPE, SIG_IGN);
  CommandResult result;
  Pipes fds;
  if (options.inputFromFile) {
    fds.inFile = ::memfd_create("command-input", MFD_CLOEXEC);
    // Rewound after the write, since the child shares the offset and would otherwise find the end
    // of the file at once.
    if (fds.inFile < 0 || ::write(fds.inFile, input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
        ::lseek(fds.inFile, 0, SEEK_SET) != 0) {
      result.failure = Failed("input file");
      return result;
    }
  } else if (::pipe2(fds.in, O_CLOEXEC) != 0 ||
             (options.nonBlockingInput && ::fcntl(fds.in[0], F_SETFL, O_NONBLOCK) != 0)) {
    result.failure = Failed("input pipe");
    return result;
  }
  if (options.outputToFile) {
    fds.outFile = ::memfd_create("command-output", MFD_CLOEXEC);
    if (fds.outFile < 0) {
      result.failure = Failed("output file");
      return result;
    }
  } else if (::pipe2(fds.out, O_CLOEXEC) != 0) {
    result.failure = Failed("output pipe");
    return result;
  }
  // With no reader left, the child's writes to standard output raise SIGPIPE or fail with EPIPE.
  if (options.outputUnread) Close(fds.out[0]);
  if (::pipe2(fds.err, O_CLOEXEC) != 0) {
    result.failure = Failed("error pipe");
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, options.inputFromFile ? fds.inFile : fds.in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, options.outputToFile ? fds.outFile : fds.out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds.err[1], 2);
  if (!options.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored signal stays ignored across exec, so without the reset to defaults the child would
  // inherit the SIGPIPE setting made above. It also starts with no signal blocked, in a session of
  // its own.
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
  // The child has its own copies. A write end kept open here would hold back the end of file that
  // closes the loop below.
  Close(fds.in[0]);
  Close(fds.out[1]);
  Close(fds.err[1]);
  // The spawn call returns its error number, so errno is not consulted.
  if (spawned != 0) {
    result.failure = argv.at(0) + ": " + std::strerror(spawned);
    return result;
  }

  // The input goes in as the program takes it, while its output is read,
  // so that neither side waits for the other.
  std::size_t written = 0;
  bool inputHeld = static_cast<bool>(options.inputWhen);
  // A blocking write of a large input could stall here while the child waits for its output to be
  // read.
  if (fds.in[1] >= 0) ::fcntl(fds.in[1], F_SETFL, O_NONBLOCK);
  // Closing the pipe is what tells the child that its input is over.
  if (input.empty() && !inputHeld) Close(fds.in[1]);
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  while (fds.out[0] >= 0 || fds.err[0] >= 0) {
    if (inputHeld && options.inputWhen(pid)) {
      inputHeld = false;
      if (input.empty()) Close(fds.in[1]);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd polled[3] = {{fds.out[0], POLLIN, 0}, {fds.err[0], POLLIN, 0}, {inputHeld ? -1 : fds.in[1], POLLOUT, 0}};
    // While the input is held, poll wakes at least about every millisecond so that inputWhen is
    // asked again.
    const int wait = inputHeld ? std::min<int>(1, static_cast<int>(left.count())) : static_cast<int>(left.count());
    if (::poll(polled, 3, wait) < 0 && errno != EINTR) break;
    for (int k = 0; k < 2; ++k) {
      int& fd = k == 0 ? fds.out[0] : fds.err[0];
      // A hang-up is read too: what is still buffered comes first, then the 0 that closes the
      // descriptor. After an interrupted poll, revents is still 0 and nothing is read.
      if (fd < 0 || !(polled[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        Keep(k == 0 ? result.output : result.errors, buffer, static_cast<std::size_t>(n), options.keepOutput);
      } else if (n == 0 || errno != EINTR) {
        Close(fd);
      }
    }
    // stopWhen sees the piped output, up to keepOutput bytes; output sent to a file is read back
    // only after the child has ended.
    if (options.stopWhen && options.stopWhen(result.output)) {
      result.stopped = true;
      break;
    }
    if (fds.in[1] >= 0 && (polled[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(fds.in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A full pipe or an interruption is tried again on the next round; other errors, such as
      // EPIPE from a child that stopped reading, give up the rest of the input.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) Close(fds.in[1]);
    }
  }
  // Closed before the wait, or a child still reading its input could keep waitpid from returning.
  Close(fds.in[1]);
  if (result.timedOut || result.stopped) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (fds.outFile >= 0 && !ReadBack(fds.outFile, result.output, options.keepOutput))
    result.failure = Failed("output file");
  if (result.timedOut)
    result.failure = argv.at(0) + ": still running after " + std::to_string(options.timeout.count()) + " ms";
  else if (result.stopped)
    result.failure = argv.at(0) + ": stopped once its output held what was waited for";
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
