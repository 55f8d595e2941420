#pragma once
// Processes timed from outside, as the kernel accounts for them: wall time
// from the start to the reaping, processor time (user plus system over all
// threads) and peak resident memory of the finished child.

#include <sched.h>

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

double Median(std::vector<double> values);

// The first n processors of a mask, to run the next children on.
cpu_set_t FirstOf(const cpu_set_t& mask, int n);

// A file that holds text, in the temporary directory ($TMPDIR, else /tmp);
// removed by the caller. Empty when it cannot be made.
std::string TemporaryFile(const std::string& text);

// Milliseconds and ratios as the tables show them; "-" for a missing figure.
std::string Cell(double ms);
std::string Ratio(double a, double b);

}  // namespace tarnovik
