#pragma once
// oneTBB starts its worker threads as work is first handed out, most of them
// from other workers, and has no way back when the system refuses one (a
// limit on processes, as a container's or a service's, or on address
// space): it throws from a worker's own loop, which ends the process. So
// before the first split hands work out, the threads it will want are tried
// once: the process may then run the evaluation on that many threads, or on
// its own thread alone.

namespace tarnovik::engine {

// Whether `count` threads more than the process has can run at once: that
// many are started with oneTBB's stack size, wait until all have started,
// and end; the call returns once the system has let go of them, so that
// their places are free for oneTBB's: once /proc/self/task lists no more
// threads than before, or after 50 ms; at once where /proc cannot be read.
// Threads the process already has, oneTBB's from an earlier evaluation
// included, count against the limit too.
bool ThreadsCanStart(int count);

// The processors in this process's affinity mask (taskset, a container's
// cpuset), at least 1.
int ProcessorsOfThisProcess();

}  // namespace tarnovik::engine
