// Times the evaluations of the series side by side and prints Markdown
// tables. Every figure is a whole process, started by the benchmark and
// measured by the kernel's accounting (wall time, and processor time: user
// plus system over all threads); each is the median of interleaved runs, so
// that a drift of the machine's speed touches every column alike.
//
//  1. The engines: the checked engine's front on one thread and asked for
//     all hardware threads (an evaluation works with no more than its cap),
//     the exact engine likewise, the step-by-step evaluation
//     (up to 51227 digits, one run), and Debian's `pi` program (true pi,
//     package `pi`; its columns stay empty when it is not installed).
//  2. The whole program against `pi`, both writing to a file:
//     printf 'x131051\r' | tarnovik > file   against   pi 131051 > file.
//  3. The peak memory of a whole evaluation of 131055 digits.
//
//   tarnovik_benchmark [--runs N] [--no-step-by-step] [--program PATH]
//   tarnovik_benchmark --once engines|checked|exact|step DIGITS THREADS
//   tarnovik_benchmark --stages DIGITS [ROUNDS]   (see stages.h)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/stages.h"
#include "pi/engines/checked/engine.h"
#include "pi/engines/front/evaluate.h"
#include "pi/engines/exact/engine.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/definition/series.h"
#include "pi/definition/sizing.h"

extern char** environ;

namespace tarnovik {
namespace {

using Clock = std::chrono::steady_clock;

struct Process {
  std::vector<std::string> argv;
  std::string input;   // file for standard input; empty: /dev/null
  std::string output;  // file for standard output; empty: /dev/null
};

struct Timing {
  double wallMs = -1, cpuMs = -1;
  long peakKiB = 0;
};

double Milliseconds(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// One run of a process; wallMs stays negative when it cannot be run or fails.
Timing RunOnce(const Process& process) {
  std::vector<char*> args;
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
  const Clock::time_point start = Clock::now();
  pid_t pid;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return timing;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return timing;
  timing.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  timing.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
  timing.peakKiB = usage.ru_maxrss;
  return timing;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Medians of runs rounds, each round running every process once, in order,
// after one round that is not counted. A process that fails once has no
// figures.
std::vector<Timing> Interleaved(const std::vector<Process>& processes, int runs) {
  std::vector<std::vector<double>> wall(processes.size()), cpu(processes.size());
  std::vector<bool> failed(processes.size(), false);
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

std::string Cell(double ms) {
  if (ms < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, ms < 10 ? "%.2f" : ms < 100 ? "%.1f" : "%.0f", ms);
  return text;
}

std::string Ratio(double a, double b) {
  if (a < 0 || b <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, a / b < 10 ? "%.2f" : "%.0f", a / b);
  return text;
}

std::string Pair(const Timing& t) { return Cell(t.wallMs) + " | " + Cell(t.cpuMs); }

// One evaluation by one engine, for timing or profiling the process from
// outside: "engines" (the checked engine, the exact one if it gives up),
// "checked", "exact" or "step" (the step-by-step evaluation).
int EvaluateOnce(const char* which, std::int32_t digits, int threads) {
  PiState state = SizeAndAllocate(digits);
  if (std::strcmp(which, "step") == 0) {
    EvaluateSeriesStepByStep(state);
  } else if (std::strcmp(which, "exact") == 0) {
    engine::exact::EvaluateExact(state.Terms, state.Sum, threads);
  } else if (std::strcmp(which, "checked") == 0) {
    engine::checked::EvaluateChecked(state.Terms, state.Sum, threads);
  } else if (engine::Evaluate(state.Terms, state.Sum, threads).exactFallback) {
    return 2;
  }
  return state.Sum[1] == 3 ? 0 : 1;
}

Process Self(const std::string& which, std::int32_t digits, unsigned threads) {
  return {{"/proc/self/exe", "--once", which, std::to_string(digits), std::to_string(threads)}, "", ""};
}

bool PiProgramInstalled() { return RunOnce({{"pi", "10"}, "", ""}).wallMs >= 0; }

void EngineTable(int runs, bool stepByStep, bool havePi, unsigned threads) {
  // What one evaluation asked for all of them works with.
  const int working = engine::Workers(static_cast<int>(threads)).Threads();
  std::printf("Engines: wall and cpu (processor time: user + system, all threads) in ms, medians of %d "
              "interleaved runs (the step-by-step evaluation: one run); %u hardware threads, of which one "
              "evaluation works with %d.\n\n",
              runs, threads, working);
  std::printf("| digits | engines, 1 thread | cpu | engines, %d threads | cpu | exact engine, %d threads | cpu | "
              "step by step | `pi` | cpu | engines' cpu / `pi`'s | engines on 1 thread / `pi`, wall |\n",
              working, working);
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (std::int32_t digits : {1000, 5000, 20000, 51227, 131051}) {
    std::vector<Process> processes = {Self("engines", digits, 1), Self("engines", digits, threads),
                                      Self("exact", digits, threads)};
    if (havePi) processes.push_back({{"pi", std::to_string(digits)}, "", ""});
    const std::vector<Timing> t = Interleaved(processes, runs);
    const Timing pi = havePi ? t[3] : Timing{};
    Timing slow;
    if (stepByStep && digits <= 51227) slow = RunOnce(Self("step", digits, 1));
    std::printf("| %d | %s | %s | %s | %s | %s | %s | %s |\n", digits, Pair(t[0]).c_str(), Pair(t[1]).c_str(),
                Pair(t[2]).c_str(), Cell(slow.wallMs).c_str(), Pair(pi).c_str(), Ratio(t[1].cpuMs, pi.cpuMs).c_str(),
                Ratio(t[0].wallMs, pi.wallMs).c_str());
    std::fflush(stdout);
  }
  if (!havePi) std::printf("\n`pi` is not installed (Debian package `pi`): its columns are empty.\n");
}

// A file that holds text, in the temporary directory ($TMPDIR, else /tmp);
// removed by the caller.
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

void ProgramTable(int runs, bool havePi, const std::string& program) {
  std::printf("\nThe whole program against `pi`, standard output to a file: wall and cpu in ms, "
              "medians of %d interleaved runs.\n\n",
              runs);
  std::printf("| digits | `printf 'x<digits>\\r' \\| tarnovik > file` | cpu | `pi <digits> > file` | cpu | "
              "wall ratio | cpu ratio |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
  for (std::int32_t digits : {51227, 131051}) {
    const std::string input = TemporaryFile("x" + std::to_string(digits) + "\r");
    const std::string ours = TemporaryFile(""), theirs = TemporaryFile("");
    std::vector<Process> processes = {{{program}, input, ours}};
    if (havePi) processes.push_back({{"pi", std::to_string(digits)}, "", theirs});
    const std::vector<Timing> t = Interleaved(processes, runs);
    const Timing pi = havePi ? t[1] : Timing{};
    std::printf("| %d | %s | %s | %s | %s |\n", digits, Pair(t[0]).c_str(), Pair(pi).c_str(),
                Ratio(t[0].wallMs, pi.wallMs).c_str(), Ratio(t[0].cpuMs, pi.cpuMs).c_str());
    std::fflush(stdout);
    for (const std::string& path : {input, ours, theirs}) std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace tarnovik

int main(int argc, char** argv) {
  using namespace tarnovik;
  int runs = 5;
  bool stepByStep = true;
  std::string program = TARNOVIK_PROGRAM;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") == 0 && i + 3 < argc)
      return EvaluateOnce(argv[i + 1], std::atoi(argv[i + 2]), std::atoi(argv[i + 3]));
    if (std::strcmp(argv[i], "--stages") == 0 && i + 1 < argc) {
      PrintStages(std::atoi(argv[i + 1]), i + 2 < argc ? std::max(1, std::atoi(argv[i + 2])) : 15);
      return 0;
    }
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
      program = argv[++i];
    else if (std::strcmp(argv[i], "--no-step-by-step") == 0)
      stepByStep = false;
  }

  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const bool havePi = PiProgramInstalled();
  EngineTable(runs, stepByStep, havePi, threads);
  ProgramTable(runs, havePi, program);

  const Timing memory = RunOnce(Self("engines", 131055, threads));
  if (memory.wallMs >= 0)
    std::printf("\nPeak resident memory of a whole evaluation of 131055 digits: %.1f MiB.\n",
                static_cast<double>(memory.peakKiB) / 1024.0);
  return 0;
}
