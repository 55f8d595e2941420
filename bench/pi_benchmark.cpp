// Times the evaluations of the series side by side and prints a Markdown
// table: the fast engine on one thread and on all, the exact engine, the
// step-by-step evaluation (up to 51227 digits), and Debian's `pi` program
// when it is installed; then the peak memory of a whole evaluation.
//
//   tarnovik_benchmark [--runs N] [--no-step-by-step]
//   tarnovik_benchmark --once engines|checked|exact DIGITS THREADS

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
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pi/checked/engine.h"
#include "pi/engine/evaluate.h"
#include "pi/exact/engine.h"
#include "pi/series.h"
#include "pi/sizing.h"

extern char** environ;

namespace tarnovik {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The median of runs timings of work.
double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    work();
    times.push_back(Milliseconds(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Runs a program with its output thrown away; false when it cannot be run.
bool RunQuietly(const std::vector<std::string>& argv, int* status, rusage* usage) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  return wait4(pid, status, 0, usage) == pid;
}

bool PiProgramInstalled() {
  int status = 0;
  rusage usage{};
  return RunQuietly({"pi", "10"}, &status, &usage) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Sizes SizesOf(std::int32_t digits) { return ComputeSizes(digits).sizes; }

std::string Cell(double ms) {
  char text[32];
  if (ms < 0) return "-";
  std::snprintf(text, sizeof text, ms < 10 ? "%.2f" : ms < 100 ? "%.1f" : "%.0f", ms);
  return text;
}

std::string Ratio(double a, double b) {
  if (a < 0 || b <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, a / b < 10 ? "%.2f" : "%.0f", a / b);
  return text;
}

// A whole evaluation as the program makes it, in a process of its own, so
// that its peak resident memory can be read.
int EvaluateForMemory(std::int32_t digits) {
  PiState state;
  state.Digits = digits;
  SizeAndAllocate(state);
  EvaluateSeries(state);
  return state.Sum[1] == 3 ? 0 : 1;
}

// One evaluation by one engine, for timing or profiling the process from
// outside: "engines" (the checked engine, the exact one if it gives up),
// "checked" or "exact".
int EvaluateOnce(const char* which, std::int32_t digits, int threads) {
  const Sizes sizes = SizesOf(digits);
  engine::SeriesOutcome outcome;
  if (std::strcmp(which, "exact") == 0) {
    engine::ExactOptions options;
    options.threads = threads;
    outcome = engine::EvaluateExact(sizes.TopLimb, sizes.Terms, options);
  } else if (std::strcmp(which, "checked") == 0) {
    engine::CheckedOptions options;
    options.threads = threads;
    outcome = engine::EvaluateChecked(sizes.TopLimb, sizes.Terms, options);
  } else {
    engine::Options options;
    options.threads = threads;
    outcome = engine::Evaluate(sizes.TopLimb, sizes.Terms, options).series;
  }
  return outcome.limbs.front() == 3 ? 0 : 1;
}

}  // namespace
}  // namespace tarnovik

int main(int argc, char** argv) {
  using namespace tarnovik;
  int runs = 5;
  bool stepByStep = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--memory") == 0 && i + 1 < argc) return EvaluateForMemory(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--once") == 0 && i + 3 < argc)
      return EvaluateOnce(argv[i + 1], std::atoi(argv[i + 2]), std::atoi(argv[i + 3]));
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--no-step-by-step") == 0) stepByStep = false;
  }

  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const bool havePi = PiProgramInstalled();
  std::printf("Medians of %d runs in ms (the step-by-step evaluation: one run); %u hardware threads.\n\n", runs,
              threads);
  std::printf("| digits | fast, 1 thread | fast, %u threads | exact engine, %u threads | step by step | "
              "step by step / fast | `pi` | fast / `pi` |\n",
              threads, threads);
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (std::int32_t digits : {1000, 5000, 20000, 51227, 131051}) {
    const Sizes sizes = SizesOf(digits);
    engine::Options one;
    one.threads = 1;
    engine::Options all;
    all.threads = static_cast<int>(threads);
    engine::ExactOptions exact;
    exact.threads = static_cast<int>(threads);

    bool fellBack = false;
    const double fastOne = MedianMs(runs, [&] { fellBack |= engine::Evaluate(sizes.TopLimb, sizes.Terms, one).exactFallback; });
    const double fastAll = MedianMs(runs, [&] { fellBack |= engine::Evaluate(sizes.TopLimb, sizes.Terms, all).exactFallback; });
    const double exactAll = MedianMs(runs, [&] { engine::EvaluateExact(sizes.TopLimb, sizes.Terms, exact); });

    double slow = -1;
    if (stepByStep && digits <= 51227) {
      slow = MedianMs(1, [&] {
        PiState state;
        state.Digits = digits;
        SizeAndAllocate(state);
        EvaluateSeriesStepByStep(state);
      });
    }
    double piMs = -1;
    if (havePi) {
      const std::string count = std::to_string(digits);
      piMs = MedianMs(runs, [&] {
        int status = 0;
        rusage usage{};
        RunQuietly({"pi", count}, &status, &usage);
      });
    }
    std::printf("| %d | %s | %s | %s | %s | %s | %s | %s |%s\n", digits, Cell(fastOne).c_str(), Cell(fastAll).c_str(),
                Cell(exactAll).c_str(), Cell(slow).c_str(), Ratio(slow, fastAll).c_str(), Cell(piMs).c_str(),
                Ratio(fastAll, piMs).c_str(), fellBack ? " (exact fallback)" : "");
    std::fflush(stdout);
  }
  if (!havePi) std::printf("\n`pi` is not installed (Debian package `pi`): its columns are empty.\n");

  // Peak memory of a whole evaluation of 131055 digits, in a child process.
  int status = 0;
  rusage usage{};
  if (RunQuietly({"/proc/self/exe", "--memory", "131055"}, &status, &usage) && WIFEXITED(status) &&
      WEXITSTATUS(status) == 0)
    std::printf("\nPeak resident memory of a whole evaluation of 131055 digits: %.1f MiB.\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
