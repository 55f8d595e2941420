/*
 * Runs other programs as child processes and turns the kernel's accounting of each into Timing
 * figures. RunOnce measures one child; Interleaved calls it round after round and reduces the
 * figures to medians; ProgramAgainstPi prepares the files and hands its commands to Interleaved. A
 * failed run travels upward as a negative time, which Cell and Ratio finally print as a dash.
 * Children inherit this process's processor mask, so a caller that wants them on fewer processors
 * sets the mask from FirstOf before the runs.
 */
#include "bench/processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace tarnovik {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  // For an even number of values this is the upper of the middle two: of four, the one at index 2.
  return values[values.size() / 2];
}

}  // namespace

Timing RunOnce(const Process& process) {
  std::vector<char*> args;
  // The pointers lead into process.argv, which has to stay unchanged until the spawn; the cast
  // only meets the char* signature.
  for (const std::string& a : process.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, process.input.empty() ? "/dev/null" : process.input.c_str(),
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   process.output.empty() ? "/dev/null" : process.output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Timing timing;
  // Started before the spawn, so that creating the process counts in its wall time.
  const Clock::time_point start = Clock::now();
  pid_t pid;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return timing;
  int status = 0;
  rusage usage{};
  // wait4 also returns the usage of this very child, where getrusage would add up all children
  // reaped so far. A signal or a nonzero exit code leaves the times at -1.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return timing;
  timing.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  timing.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
  timing.peakKiB = usage.ru_maxrss;
  return timing;
}

std::vector<Timing> Interleaved(const std::vector<Process>& processes, int runs) {
  std::vector<std::vector<double>> wall(processes.size()), cpu(processes.size());
  std::vector<bool> failed(processes.size(), false);
  // Round -1 is the uncounted one; a failure in it still rules the process out of the later
  // rounds.
  for (int round = -1; round < runs; ++round) {
    for (std::size_t p = 0; p < processes.size(); ++p) {
      if (failed[p]) continue;
      const Timing t = RunOnce(processes[p]);
      if (t.wallMs < 0) failed[p] = true;
      if (round < 0 || failed[p]) continue;
      wall[p].push_back(t.wallMs);
      cpu[p].push_back(t.cpuMs);
    }
  }
  std::vector<Timing> medians(processes.size());
  for (std::size_t p = 0; p < processes.size(); ++p) {
    if (failed[p]) continue;
    medians[p].wallMs = Median(wall[p]);
    medians[p].cpuMs = Median(cpu[p]);
  }
  return medians;
}

AgainstPi ProgramAgainstPi(const std::string& program, std::int32_t digits, int runs, bool withPi) {
  const std::string input = TemporaryFile("x" + std::to_string(digits) + "\r");
  const std::string ours = TemporaryFile(""), theirs = TemporaryFile("");
  std::vector<Process> processes = {{{program}, input, ours}};
  if (withPi) processes.push_back({{"pi", std::to_string(digits)}, "", theirs});
  const std::vector<Timing> t = Interleaved(processes, runs);
  // Removed only after the last round, since each run opens the same paths again.
  for (const std::string& path : {input, ours, theirs}) std::remove(path.c_str());
  return {t[0], withPi ? t[1] : Timing{}};
}

std::string TemporaryFile(const std::string& text) {
  const char* directory = std::getenv("TMPDIR");
  std::string path = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
                     "/tarnovik_benchmark_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return "";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written ? path : "";
}

std::string Cell(double ms) {
  if (ms < 0) return "-";
  char text[32];
  // Fewer decimals as the figure grows: 9.876 gives 9.88, 45.67 gives 45.7 and 131.4 gives 131.
  std::snprintf(text, sizeof text, ms < 10 ? "%.2f" : ms < 100 ? "%.1f" : "%.0f", ms);
  return text;
}

std::string Ratio(double a, double b) {
  if (a < 0 || b <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, a / b < 10 ? "%.2f" : "%.0f", a / b);
  return text;
}

cpu_set_t FirstOf(const cpu_set_t& mask, int n) {
  cpu_set_t out;
  CPU_ZERO(&out);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
    if (CPU_ISSET(cpu, &mask)) {
      CPU_SET(cpu, &out);
      ++taken;
    }
  return out;
}

std::vector<int> ProcessorCounts(const cpu_set_t& mask, std::initializer_list<int> counts) {
  const int all = CPU_COUNT(&mask);
  std::vector<int> chosen;
  // Counts equal to the whole mask are left out because it is appended below: {1, 2, 4} on 4
  // processors gives 1, 2, 4 and on 8 gives 1, 2, 4, 8.
  for (int c : counts)
    if (c < all) chosen.push_back(c);
  chosen.push_back(all);
  return chosen;
}

}  // namespace tarnovik
