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

#include "soak/transcript.h"

extern char** environ;

namespace {

using tarnovik::soak::ExpectedRun;

// splitmix64: the same numbers from the same seed everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : Next() % n; }
  bool OneIn(std::uint64_t n) { return Below(n) == 0; }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) { return items[Below(N)]; }

 private:
  std::uint64_t state_;
};

std::string NumberText(Random& r) {
  std::string s;
  if (r.OneIn(6)) s += r.OneIn(2) ? "-" : "+";
  if (r.OneIn(8)) s += "  ";
  switch (r.Below(10)) {
    case 0: case 1: case 2: case 3: s += std::to_string(r.Below(1000)); break;
    case 4: s += std::to_string(r.Below(20000)); break;
    case 5: s += std::to_string(r.Below(140000)); break;  // a few beyond the largest count
    case 6: s += std::to_string(r.Next() % 100000000000ull); break;
    case 7: s += std::to_string(r.Below(100)) + "." + std::to_string(r.Below(100)) + (r.OneIn(2) ? "e" : "D") +
                 std::to_string(r.Below(12)); break;
    case 8: s += std::string(r.Pick({"&H", "&O", "&", "&h"})) + std::to_string(r.Below(100000)); break;
    default: {
      static const char* const kForms[] = {"1 000", "1e3", "1.5e3", "15e-1", "2.5", "-1.5", "0.5", "2147483647",
                                           "-2147483648", "2147483648", "1e10", "40000%", "1.5%", "3000000000&",
                                           "&HFFFF", "&HFFFF&", "1,5", "abc", "12abc", "1.2.3", "&H1G", "1e400",
                                           "-20", "131056", "1024349696", "-11", "-12", "", "   ", ".", "-"};
      s += r.Pick(kForms);
    }
  }
  if (r.OneIn(6)) s += r.Pick({"%", "&", "!", "#", " "});
  return s;
}

std::string EscapeSequence(Random& r) {
  static const char* const kSequences[] = {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1bOA", "\x1b[H", "\x1b[F",
                                           "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~", "\x1b[Z", "\x1b[1;5C",
                                           "\x1b[1;5D", "\x1bOP", "\x1b[15~", "\x1b[24;5~", "\x1bx", "\x1b\x1b",
                                           "\x1b[?1049h", "\x1b[38;5;200m", "\x1b[[A", "\x1b[2$", "\x1bOj"};
  std::string s = r.Pick(kSequences);
  if (r.OneIn(3)) s.resize(1 + r.Below(s.size()));  // cut short
  return s;
}

std::string MakeStream(Random& r) {
  std::string s;
  if (r.OneIn(60)) return s;
  const std::uint64_t segments = r.Below(r.OneIn(10) ? 120 : 25);
  for (std::uint64_t i = 0; i < segments; ++i) {
    switch (r.Below(13)) {
      case 0:
        for (std::uint64_t n = r.Below(r.OneIn(8) ? 800 : 24); n > 0; --n) s += static_cast<char>(r.Below(256));
        break;
      case 1:
        for (std::uint64_t n = 1 + r.Below(6); n > 0; --n) {
          const auto c = static_cast<char>(r.Below(33));
          s += c == 32 ? '\x7f' : (c == 3 && !r.OneIn(4)) ? '\x1c' : c;  // Ctrl+C, but not too often
        }
        break;
      case 2: s += r.Pick({"\r", "\n", "\r\n", "\n\r", "\r\r"}); break;
      case 3: s += NumberText(r); break;
      case 4: case 5: s += "\r" + NumberText(r) + r.Pick({"\r", "\n", "\r\n"}); break;
      case 6: s += EscapeSequence(r); break;
      case 7: s += r.Pick({"\xc0\xaf", "\x80", "\xbf\xbf", "\xc3", "\xe2\x82", "\xed\xa0\x80", "\xf5\x80\x80\x80",
                           "\xfe\xff", "\xf0\x9f\x98"}); break;
      case 8: s += r.Pick({"\xc3\xa4", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x84\x94\x81", "\xe1"}); break;
      case 9: s += std::string(200 + r.Below(200), r.OneIn(2) ? '7' : ' '); break;
      case 10: s += std::string(1 + r.Below(4), r.Pick({' ', '\t'})); break;
      case 11: s += std::string(1 + r.Below(3), r.Pick({'\x08', '\x7f', '\x1b', '\x09', '\0'})); break;
      default: s += static_cast<char>(0x20 + r.Below(95)); break;
    }
  }
  return s;
}

Random StreamRandom(std::uint64_t seed, std::uint64_t index) {
  Random mix(seed ^ (index * 0xD1B54A32D192ED03ull));
  return Random(mix.Next());
}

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

std::string Escaped(const std::string& bytes, std::size_t most) {
  std::string s;
  for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    char hex[8];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      s += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    }
  }
  if (bytes.size() > most) s += "...";
  return s;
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
