#pragma once
// The parallel layer on oneTBB: a task arena of the evaluation's width,
// parallel_invoke and parallel_for in it.

#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <cstdint>
#include <mutex>
#include <utility>

#include "pi/engines/support/parallel/split_cancelled.h"
#include "pi/engines/support/parallel/thread_probe.h"

namespace tarnovik::engine {

class ParallelBackend {
 public:
  explicit ParallelBackend(int threads) : threads_(threads), arena_(threads) {}

  // oneTBB counts the processors of the process's affinity mask, which
  // std::thread::hardware_concurrency does not, and refuses an arena wider
  // than that with a warning on standard error: on the user's screen.
  static int Processors() { return tbb::info::default_concurrency(); }

  template <typename Work>
  void Run(Work&& work) {
    arena_.execute(std::forward<Work>(work));
  }

  // Whether this evaluation's threads can run, tried once, at the first
  // split (thread_probe.h): where they cannot, all of it runs on the caller.
  bool CanStart() {
    std::call_once(probed_, [this] { canStart_ = ThreadsCanStart(threads_ - 1); });
    return canStart_;
  }

  template <typename First, typename Second>
  void Invoke(First&& first, Second&& second) {
    tbb::parallel_invoke(std::forward<First>(first), std::forward<Second>(second));
    ThrowIfCancelled();
  }

  template <typename Body>
  void For(std::int64_t count, Body& body) {
    tbb::parallel_for(std::int64_t{0}, count, [&](std::int64_t i) { body(i); });
    ThrowIfCancelled();
  }

 private:
  // Once a task throws, oneTBB cancels the work that shares its group,
  // splits nested in that work included: their halves that had not started
  // are dropped, and parallel_invoke and parallel_for return as if done.
  static void ThrowIfCancelled() {
    if (tbb::is_current_task_group_canceling()) throw SplitCancelled();
  }

  int threads_;
  tbb::task_arena arena_;
  std::once_flag probed_;
  bool canStart_ = false;
};

}  // namespace tarnovik::engine
