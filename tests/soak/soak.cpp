// tarnovik_soak: random byte streams into tarnovik on redirected standard
// input (a pipe or a file, in turn), standard output a pipe. Every run must
// end with status 0 within the bound, write nothing to standard error, and
// leave the transcript its input calls for (transcript.h).
//
//   tarnovik_soak --program PATH [--streams N] [--seed S] [--jobs J]
//                 [--bound SECONDS] [--only I] [--save DIR]
//
// Stream I of a seed is the same on every machine, so --seed S --only I
// runs one failing stream again; --save writes each failing input to DIR.
// A run still computing at the bound (its transcript ends with the start
// time stamp) is counted as slow, apart from the failures; any other run
// that does not end in time is a failure.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "soak/escaped.h"
#include "soak/stream_maker.h"
#include "soak/transcript.h"

extern char** environ;

namespace {

using tarnovik::soak::Escaped;
using tarnovik::soak::ExpectedRun;
using tarnovik::soak::MakeStream;
using tarnovik::soak::Random;
using tarnovik::soak::StreamRandom;

struct RunResult {
  enum class Verdict { Passed, Slow, Failed } verdict = Verdict::Passed;
  std::string why;
};

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

RunResult RunOnce(const std::string& program, const std::string& input, bool inputFromFile, double bound) {
  int in[2] = {-1, -1}, out[2], err[2];
  int memfd = -1;
  if (inputFromFile) {
    memfd = ::memfd_create("soak-input", MFD_CLOEXEC);
    if (memfd < 0 || ::write(memfd, input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
        ::lseek(memfd, 0, SEEK_SET) != 0)
      return {RunResult::Verdict::Failed, std::string("memfd: ") + std::strerror(errno)};
  } else if (::pipe2(in, O_CLOEXEC) != 0) {
    return {RunResult::Verdict::Failed, "pipe"};
  }
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {RunResult::Verdict::Failed, "pipe"};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFromFile ? memfd : in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own: no controlling terminal, as in CI, whoever starts the soak.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  Close(memfd);
  Close(in[0]);
  Close(out[1]);
  Close(err[1]);
  if (spawned != 0) return {RunResult::Verdict::Failed, std::string("spawn: ") + std::strerror(spawned)};

  std::string output, errors;
  std::size_t written = 0;
  if (in[1] >= 0) ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  if (in[1] >= 0 && input.empty()) Close(in[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound);
  bool timedOut = false;
  while (out[0] >= 0 || err[0] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    char buffer[65536];
    for (int k = 0; k < 2; ++k) {
      int& fd = k == 0 ? out[0] : err[0];
      if (fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        std::string& into = k == 0 ? output : errors;
        if (into.size() < (8u << 20)) into.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        Close(fd);
      }
    }
    if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) Close(in[1]);
    }
  }
  Close(in[1]);
  Close(out[0]);
  Close(err[0]);
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  const ExpectedRun expected = tarnovik::soak::PredictRun(input);
  if (timedOut) {
    if (expected.ending == ExpectedRun::Ending::Listed && tarnovik::soak::StoppedInComputation(output))
      return {RunResult::Verdict::Slow, "still computing " + std::to_string(expected.count) + " digits"};
    return {RunResult::Verdict::Failed, "did not end within the bound"};
  }
  if (!WIFEXITED(status)) return {RunResult::Verdict::Failed, "ended by signal " + std::to_string(WTERMSIG(status))};
  if (WEXITSTATUS(status) != 0)
    return {RunResult::Verdict::Failed, "exit status " + std::to_string(WEXITSTATUS(status)) + "\n" + errors};
  if (!errors.empty()) return {RunResult::Verdict::Failed, "wrote to standard error:\n" + errors.substr(0, 4000)};
  if (const auto problem = tarnovik::soak::CheckTranscript(output, expected))
    return {RunResult::Verdict::Failed, *problem};
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::string program, saveDir;
  std::uint64_t streams = 300, seed = 0, jobs = 4;
  std::optional<std::uint64_t> only;
  double bound = 30;
  bool seeded = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--program") program = value;
    else if (option == "--streams") streams = std::stoull(value);
    else if (option == "--seed") seed = std::stoull(value), seeded = true;
    else if (option == "--jobs") jobs = std::max<std::uint64_t>(1, std::stoull(value));
    else if (option == "--bound") bound = std::stod(value);
    else if (option == "--only") only = std::stoull(value);
    else if (option == "--save") saveDir = value;
    else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (program.empty()) {
    std::fprintf(stderr, "usage: %s --program PATH [--streams N] [--seed S] [--jobs J] [--bound SECONDS] "
                         "[--only I] [--save DIR]\n", argv[0]);
    return 2;
  }
  if (!seeded) seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  ::signal(SIGPIPE, SIG_IGN);
  std::printf("soak: seed %llu, %llu streams, %llu at a time, bound %.0f s\n", static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(only ? 1 : streams), static_cast<unsigned long long>(jobs), bound);
  std::fflush(stdout);

  std::atomic<std::uint64_t> next{only ? *only : 0};
  const std::uint64_t last = only ? *only + 1 : streams;
  std::atomic<std::uint64_t> passed{0}, slow{0}, failed{0}, bytes{0}, attempts{0};
  std::atomic<std::uint64_t> endings[5] = {};
  std::mutex printing;
  auto worker = [&] {
    for (;;) {
      const std::uint64_t index = next++;
      if (index >= last) return;
      Random random = StreamRandom(seed, index);
      const std::string input = MakeStream(random);
      bytes += input.size();
      {
        const ExpectedRun expected = tarnovik::soak::PredictRun(input);
        ++endings[static_cast<std::size_t>(expected.ending)];
        attempts += expected.attempts.size();
      }
      const RunResult result = RunOnce(program, input, index % 2 == 1, bound);
      if (result.verdict == RunResult::Verdict::Passed) {
        ++passed;
        continue;
      }
      std::lock_guard<std::mutex> lock(printing);
      if (result.verdict == RunResult::Verdict::Slow) {
        ++slow;
        std::printf("stream %llu: slow, %s\n", static_cast<unsigned long long>(index), result.why.c_str());
      } else {
        ++failed;
        std::printf("stream %llu (%zu bytes, %s): FAILED: %s\n  input: \"%s\"\n",
                    static_cast<unsigned long long>(index), input.size(), index % 2 ? "file" : "pipe",
                    result.why.c_str(), Escaped(input, 400).c_str());
        if (!saveDir.empty()) std::ofstream(saveDir + "/stream-" + std::to_string(index), std::ios::binary) << input;
      }
      std::fflush(stdout);
    }
  };
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (std::uint64_t j = 0; j < jobs; ++j) workers.emplace_back(worker);
  for (auto& w : workers) w.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("soak: seed %llu: %llu streams (%llu bytes) in %.1f s: %llu passed, %llu slow, %llu failed\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(passed + slow + failed),
              static_cast<unsigned long long>(bytes.load()), seconds, static_cast<unsigned long long>(passed.load()),
              static_cast<unsigned long long>(slow.load()), static_cast<unsigned long long>(failed.load()));
  std::printf("soak: the runs end: %llu after the title, %llu at the end of input in the entry, %llu interrupted, "
              "%llu listed, %llu refused by the sizing; %llu lines not accepted before\n",
              static_cast<unsigned long long>(endings[0].load()), static_cast<unsigned long long>(endings[1].load()),
              static_cast<unsigned long long>(endings[2].load()), static_cast<unsigned long long>(endings[3].load()),
              static_cast<unsigned long long>(endings[4].load()), static_cast<unsigned long long>(attempts.load()));
  return failed == 0 ? 0 : 1;
}
