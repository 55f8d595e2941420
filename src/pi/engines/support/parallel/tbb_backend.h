#pragma once
// The parallel layer on oneTBB: a task arena of the evaluation's width made
// at its first Run or split, a task group per Run for the spawned tasks and
// a second arena of low priority for the background ones, parallel_invoke
// and parallel_for for the splits, and each thread on a processor of its
// own while it works (thread_spread.h).

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "pi/engines/support/parallel/split_cancelled.h"
#include "pi/engines/support/parallel/thread_probe.h"
#include "pi/engines/support/parallel/thread_spread.h"

namespace tarnovik::engine {

class ParallelBackend {
 public:
  explicit ParallelBackend(int threads) : threads_(threads) {}

  // The processors of the process's affinity mask, as oneTBB counts them
  // (std::thread::hardware_concurrency does not), without initializing
  // oneTBB, which costs a small evaluation a fifth of its time.
  static int Processors() { return ProcessorsOfThisProcess(); }

  // Whether this evaluation's threads can run, tried once (thread_probe.h):
  // where they cannot, all of it runs on the caller. Where they can, their
  // arenas are made then. Gives how many may work, or 1. First called on
  // the thread that owns the workers, before any task runs, so a plain
  // flag will do; std::call_once would not: glibc unwinds an exception
  // through it (out of memory in oneTBB) only with libgcc_s loaded, and
  // loading it then fails too, ending the process.
  int Start() {
    if (probed_) return threads_;
    if (!ThreadsCanStart(threads_ - 1)) {
      threads_ = 1;
    } else {
      // oneTBB refuses an arena wider than the processors it counted when
      // it was initialized, with a warning on standard error: on the
      // user's screen. The mask may have narrowed since this was made.
      threads_ = std::min(threads_, std::max(1, tbb::info::default_concurrency()));
      // Two arenas each as wide as the evaluation would between them ask
      // for twice its workers: the limit keeps oneTBB's pool to the
      // threads probed and the cap.
      LimitPool(threads_);
      arena_.emplace(threads_);
      backgroundArena_.emplace(threads_, 1, tbb::task_arena::priority::low);
      spread_.emplace();
    }
    probed_ = true;
    return threads_;
  }

  bool Running() const { return group_ != nullptr; }
  static bool Cancelled() { return false; }  // oneTBB drops what a failure cancels

  template <typename Work>
  void Run(Work&& work) {
    run_ = ThreadSpread::NextRun();
    pinned_ = 0;
    const struct Restore {
      const ThreadSpread& spread;
      ~Restore() { spread.Restore(); }
    } restore{*spread_};
    arena_->execute([&] {
      tbb::task_group group, background;
      group_ = &group;
      background_ = &background;
      const struct Reset {
        ParallelBackend& backend;
        ~Reset() { backend.group_ = backend.background_ = nullptr; }
      } reset{*this};
      // The background's tasks only spawn tasks of their own group, so
      // once the first group is done, only they can still run.
      std::exception_ptr failure;
      try {
        group.run_and_wait([&] { RunAs(&group, work); });
      } catch (...) {
        failure = std::current_exception();
        background.cancel();
      }
      try {
        backgroundArena_->execute([&] { background.wait(); });
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
      if (failure) std::rethrow_exception(failure);
    });
  }

  // A task spawned from a background task is a background task too.
  template <typename Task>
  void Spawn(Task&& task) {
    tbb::task_group* group = GroupOfThisThread();
    group->run([this, group, task = std::forward<Task>(task)] { RunAs(group, task); });
  }

  template <typename Task>
  void SpawnBackground(Task&& task) {
    backgroundArena_->enqueue(
        background_->defer([this, task = std::forward<Task>(task)] { RunAs(background_, task); }));
  }

  template <typename First, typename Second>
  void Invoke(First&& first, Second&& second) {
    InThisArena([&] {
      tbb::parallel_invoke(std::forward<First>(first), std::forward<Second>(second));
      ThrowIfCancelled();
    });
  }

  template <typename Body>
  void For(std::int64_t count, Body& body) {
    InThisArena([&] {
      tbb::parallel_for(std::int64_t{0}, count, [&](std::int64_t i) { body(i); });
      ThrowIfCancelled();
    });
  }

 private:
  // The group of the task the calling thread runs for this Run, if any.
  struct Current {
    const ParallelBackend* backend = nullptr;
    tbb::task_group* group = nullptr;
  };
  static Current& ThisThread() {
    thread_local Current current;
    return current;
  }
  tbb::task_group* GroupOfThisThread() const {
    const Current& current = ThisThread();
    return current.backend == this && current.group != nullptr ? current.group : group_;
  }

  // task, on the calling thread, as a task of group.
  template <typename Task>
  void RunAs(tbb::task_group* group, const Task& task) const {
    Current& current = ThisThread();
    const struct Back {
      Current& current;
      Current saved;
      ~Back() { current = saved; }
    } back{current, current};
    current = {this, group};
    spread_->Pin(run_, pinned_);
    task();
  }

  // work in the arena the calling thread works in for this Run, or in the
  // first one when it works in none.
  template <typename Work>
  void InThisArena(Work&& work) {
    if (ThisThread().backend == this)
      work();
    else
      arena_->execute(std::forward<Work>(work));
  }

  // oneTBB's pool is the process's, and so is a limit on it. A limit that
  // ended with its evaluation let oneTBB start the workers the arenas had
  // asked for after all, up to the processors (under load, 8 threads grew
  // to 13 as it ended, the arenas gone 100 ms before), threads no probe
  // had tried. So each evaluation's limit holds until the next one's
  // replaces it, the lower of the two meanwhile.
  static void LimitPool(int threads) {
    static std::mutex mutex;
    static tbb::global_control* limit = nullptr;  // never ended: the pool outlives every evaluation
    const std::lock_guard<std::mutex> lock(mutex);
    auto* next = new tbb::global_control(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
    delete std::exchange(limit, next);
  }

  // Once a task throws, oneTBB cancels the work that shares its group,
  // splits nested in that work included: their halves that had not started
  // are dropped, and parallel_invoke and parallel_for return as if done.
  static void ThrowIfCancelled() {
    if (tbb::is_current_task_group_canceling()) throw SplitCancelled();
  }

  int threads_;
  bool probed_ = false;
  std::optional<tbb::task_arena> arena_;
  std::optional<tbb::task_arena> backgroundArena_;  // of low priority, for SpawnBackground
  std::optional<ThreadSpread> spread_;
  std::uint64_t run_ = 0;               // the Run under way
  mutable std::atomic<int> pinned_{0};  // its threads pinned so far
  tbb::task_group* group_ = nullptr;       // Run's, while it runs
  tbb::task_group* background_ = nullptr;  // Run's background group, while it runs
};

}  // namespace tarnovik::engine
