#pragma once
// Processes timed from outside, as the kernel accounts for them: wall time
// from the start to the reaping, processor time (user plus system over all
// threads) and peak resident memory of the finished child.

#include <sched.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tarnovik {

struct Process {
  std::vector<std::string> argv;
  std::string input;   // file for standard input; empty: /dev/null
  std::string output;  // file for standard output; empty: /dev/null
};

struct Timing {
  double wallMs = -1, cpuMs = -1;
  long peakKiB = 0;
};

// One run of a process; wallMs stays negative when it cannot be run or fails.
Timing RunOnce(const Process& process);

// Medians of runs rounds, each round running every process once, in order,
// after one round that is not counted. A process that fails once has no
// figures.
std::vector<Timing> Interleaved(const std::vector<Process>& processes, int runs);

// The whole program given `x<digits>` and Enter, against `pi <digits>` where
// withPi, each with its standard output to a file: medians of runs
// interleaved runs. Without pi, theirs has no figures.
struct AgainstPi {
  Timing ours, theirs;
};
AgainstPi ProgramAgainstPi(const std::string& program, std::int32_t digits, int runs, bool withPi);

// The first n processors of a mask, to run the next children on.
cpu_set_t FirstOf(const cpu_set_t& mask, int n);

// The processor counts to measure on: each of counts (rising) below the
// number of the mask's processors, then that number.
std::vector<int> ProcessorCounts(const cpu_set_t& mask, std::initializer_list<int> counts);

// A file that holds text, in the temporary directory ($TMPDIR, else /tmp);
// removed by the caller. Empty when it cannot be made.
std::string TemporaryFile(const std::string& text);

// Milliseconds and ratios as the tables show them; "-" for a missing figure.
std::string Cell(double ms);
std::string Ratio(double a, double b);

}  // namespace tarnovik
