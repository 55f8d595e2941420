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
//   tarnovik_benchmark --once engines|checked|threaded|exact|step DIGITS THREADS
//   tarnovik_benchmark --threads-sweep [--runs N]
//   tarnovik_benchmark --stages DIGITS [ROUNDS]   (see stages.h)
//   tarnovik_benchmark --schedule DIGITS THREADS [ROUNDS]   (see schedule.h)
//   tarnovik_benchmark --sweep [--runs N] [--svg FILE] [--program PATH]   (see sweep.h)

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/processes.h"
#include "bench/schedule.h"
#include "bench/stages.h"
#include "bench/sweep.h"
#include "pi/engines/checked/engine.h"
#include "pi/engines/front/evaluate.h"
#include "pi/engines/exact/engine.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/engines/support/probe.h"
#include "pi/definition/series.h"
#include "pi/definition/sizing.h"

namespace tarnovik {
namespace {

std::string Pair(const Timing& t) { return Cell(t.wallMs) + " | " + Cell(t.cpuMs); }

// One evaluation by one engine, for timing or profiling the process from
// outside: "engines" (the checked engine, the exact one if it gives up),
// "checked", "threaded" (the checked engine with threads at any size),
// "exact" or "step" (the step-by-step evaluation).
int EvaluateOnce(const char* which, std::int32_t digits, int threads) {
  PiState state = SizeAndAllocate(digits);
  if (std::strcmp(which, "step") == 0) {
    EvaluateSeriesStepByStep(state);
  } else if (std::strcmp(which, "exact") == 0) {
    engine::exact::EvaluateExact(state.Terms, state.Sum, threads);
  } else if (std::strcmp(which, "checked") == 0 || std::strcmp(which, "threaded") == 0) {
    engine::Probe probe;
    probe.threadsAtAnySize = std::strcmp(which, "threaded") == 0;
    engine::InstallProbe(&probe);
    engine::checked::EvaluateChecked(state.Terms, state.Sum, threads);
    engine::InstallProbe(nullptr);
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

void ProgramTable(int runs, bool havePi, const std::string& program) {
  std::printf("\nThe whole program against `pi`, standard output to a file: wall and cpu in ms, "
              "medians of %d interleaved runs.\n\n",
              runs);
  std::printf("| digits | `printf 'x<digits>\\r' \\| tarnovik > file` | cpu | `pi <digits> > file` | cpu | "
              "wall ratio | cpu ratio |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
  for (std::int32_t digits : {51227, 131051}) {
    const AgainstPi t = ProgramAgainstPi(program, digits, runs, havePi);
    std::printf("| %d | %s | %s | %s | %s |\n", digits, Pair(t.ours).c_str(), Pair(t.theirs).c_str(),
                Ratio(t.ours.wallMs, t.theirs.wallMs).c_str(), Ratio(t.ours.cpuMs, t.theirs.cpuMs).c_str());
    std::fflush(stdout);
  }
}

// Where threads win: the checked engine with threads from any size against
// it on one thread, on 2, 4 and all the processors of this process's mask
// (its first ones, which the children inherit).
void ThreadsSweep(int runs) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return;
  std::printf("The checked engine with threads from any size against it on one thread: wall time ratio, "
              "medians of %d interleaved runs.\n\n| digits |", runs);
  const std::vector<int> cores = ProcessorCounts(mask, {2, 4});
  for (int c : cores) std::printf(" %d processors |", c);
  std::printf("\n|---:|");
  for (std::size_t c = 0; c < cores.size(); ++c) std::printf("---:|");
  std::printf("\n");
  for (std::int32_t digits : {3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000, 14000, 16000, 20000, 26000}) {
    std::printf("| %d |", digits);
    for (int c : cores) {
      const cpu_set_t narrow = FirstOf(mask, c);
      sched_setaffinity(0, sizeof narrow, &narrow);
      const std::vector<Timing> t =
          Interleaved({Self("threaded", digits, static_cast<unsigned>(c)), Self("checked", digits, 1)}, runs);
      std::printf(" %s |", Ratio(t[0].wallMs, t[1].wallMs).c_str());
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  sched_setaffinity(0, sizeof mask, &mask);
}

}  // namespace
}  // namespace tarnovik

int main(int argc, char** argv) {
  using namespace tarnovik;
  int runs = 5;
  bool stepByStep = true, sweep = false, threadsSweep = false;
  std::string program = TARNOVIK_PROGRAM, svg;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") == 0 && i + 3 < argc)
      return EvaluateOnce(argv[i + 1], std::atoi(argv[i + 2]), std::atoi(argv[i + 3]));
    if (std::strcmp(argv[i], "--stages") == 0 && i + 1 < argc) {
      PrintStages(std::atoi(argv[i + 1]), i + 2 < argc ? std::max(1, std::atoi(argv[i + 2])) : 15);
      return 0;
    }
    if (std::strcmp(argv[i], "--schedule") == 0 && i + 2 < argc) {
      PrintSchedule(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), i + 3 < argc ? std::max(1, std::atoi(argv[i + 3])) : 1);
      return 0;
    }
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
      program = argv[++i];
    else if (std::strcmp(argv[i], "--no-step-by-step") == 0)
      stepByStep = false;
    else if (std::strcmp(argv[i], "--sweep") == 0)
      sweep = true;
    else if (std::strcmp(argv[i], "--threads-sweep") == 0)
      threadsSweep = true;
    else if (std::strcmp(argv[i], "--svg") == 0 && i + 1 < argc)
      svg = argv[++i];
  }
  if (threadsSweep) {
    ThreadsSweep(runs);
    return 0;
  }
  if (sweep) {
    if (!PiProgramInstalled()) {
      std::printf("`pi` is not installed (Debian package `pi`): nothing to sweep against.\n");
      return 1;
    }
    PrintSweep(program, runs, svg);
    return 0;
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
