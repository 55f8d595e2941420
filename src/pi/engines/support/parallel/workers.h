#pragma once
// The threads of one evaluation, and the ways work is handed among them.
// Which work runs on which thread never changes a result: every split is
// fixed by the sizes alone, and each piece writes only its own values.
//
// Two forms. Tasks: Spawn hands a task out and returns at once, and a Join
// (join.h) runs the step that needs several tasks' results on the thread
// that finishes the last of them, so that no thread waits while work is
// ready; Run returns once every task is done. Fork-join: Invoke and For
// return once their halves are done, the calling thread waiting (and
// working) meanwhile.
//
// An exception thrown by any task or half, on any thread, cancels the work
// not yet started and reaches the caller of Run once none of it runs, so
// the objects the work refers to outlive it. A split that a throw beside it
// cancels throws in turn instead of returning, so that nothing after it
// reads what its halves did not write; a task so cancelled never runs, and
// the Join it was to arrive at never completes.
//
// The library behind it is a build choice (TARNOVIK_PARALLEL), one backend
// header each: oneTBB (tbb_backend.h), a pool of the standard library's
// threads for targets without oneTBB (std_backend.h), or plain calls on the
// calling thread (serial_backend.h). Workers decides when work is worth
// handing out at all; a backend hands it out.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "pi/engines/support/parallel/join.h"
#include "pi/engines/support/parallel/split_cancelled.h"
#include "pi/engines/support/parallel/trace.h"
#include "pi/engines/support/tuning.h"

#if defined(TARNOVIK_PARALLEL_TBB)
#include "pi/engines/support/parallel/tbb_backend.h"
#elif defined(TARNOVIK_PARALLEL_STD)
#include "pi/engines/support/parallel/std_backend.h"
#elif defined(TARNOVIK_PARALLEL_SERIAL)
#include "pi/engines/support/parallel/serial_backend.h"
#else
#error "TARNOVIK_PARALLEL_TBB, TARNOVIK_PARALLEL_STD or TARNOVIK_PARALLEL_SERIAL must be defined"
#endif

namespace tarnovik::engine {

class Workers {
 public:
  // threads: how many may work at once, the caller's own included, up to
  // kMaxWorkingThreads and the processors this process may run on; with 1
  // everything runs on the calling thread, and the parallel library is
  // never initialized. Otherwise it is at the first Run or split.
  // trace, when given, records the pieces that name themselves (Traced).
  explicit Workers(int threads, Trace* trace = nullptr)
      : threads_(std::clamp(threads, 1, MostThreads())), trace_(trace), backend_(threads_) {}
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int Threads() const { return threads_; }

  // A span of the trace for as long as it lives, if there is a trace.
  Trace::Scope Traced(const char* what) const { return Trace::Scope(trace_, what); }

  static int MostThreads() { return std::clamp(ParallelBackend::Processors(), 1, kMaxWorkingThreads); }

  // Whether an evaluation of this top limb is large enough for `threads`
  // (clamped as the constructor clamps them) to win (ParallelTop).
  static bool ThreadsWin(std::int32_t top, int threads) {
    return top > ParallelTop(std::clamp(threads, 1, MostThreads()));
  }

  // Runs work with these threads, and returns once it and every task it
  // spawns, directly or from its tasks, are done. Spawn, Invoke and For
  // inside it share the threads. Not to be called from inside work: a task
  // that needs others' results arrives at a Join instead of waiting.
  template <typename Work>
  void Run(Work&& work) {
    if (threads_ > 1 && Start())
      backend_.Run(std::forward<Work>(work));
    else
      work();
  }

  // Hands task to the threads, when worthIt and they are working, and
  // returns at once; otherwise runs it here. Within Run only. The task is
  // kept (moved) until it runs, so it must not refer to the caller's frame.
  template <typename Task>
  void Spawn(bool worthIt, Task&& task) {
    if (worthIt && threads_ > 1 && backend_.Running())
      backend_.Spawn(std::forward<Task>(task));
    else if (!backend_.Cancelled())
      task();
  }

  // The same for work that no other waits for soon: with enough threads
  // (kBackgroundThreads), and where the backend has priorities (oneTBB's
  // arenas), they take it only when no task spawned otherwise is ready, so
  // that it fills the time in which the longest chain of steps leaves
  // threads idle instead of delaying that chain.
  template <typename Task>
  void SpawnBackground(bool worthIt, Task&& task) {
    if (worthIt && threads_ >= kBackgroundThreads && backend_.Running())
      backend_.SpawnBackground(std::forward<Task>(task));
    else
      Spawn(worthIt, std::forward<Task>(task));
  }

  // first and second, side by side when worthIt and a thread is free.
  template <typename First, typename Second>
  void Invoke(bool worthIt, First&& first, Second&& second) {
    if (!worthIt || threads_ == 1 || !Start()) {
      first();
      second();
      return;
    }
    backend_.Invoke(std::forward<First>(first), std::forward<Second>(second));
  }

  // body(i) for every i from 0 to count - 1, in any order and on any thread.
  template <typename Body>
  void For(std::int64_t count, Body&& body) {
    if (count <= 1 || threads_ == 1 || !Start()) {
      for (std::int64_t i = 0; i < count; ++i) body(i);
      return;
    }
    backend_.For(count, body);
  }

 private:
  // Whether this evaluation's threads can run, found out at the first Run
  // or split (the backend may then also find that fewer can than asked,
  // or none: Threads() is then 1, and the splits that ask it split no
  // more). Splits in tasks call it too, on any thread, and read threads_
  // there: only the first call, on the thread that owns the workers before
  // any task runs, may change it.
  bool Start() {
    const int started = backend_.Start();
    if (started < threads_) threads_ = std::max(started, 1);
    return threads_ > 1;
  }

  int threads_;
  Trace* trace_;
  ParallelBackend backend_;
};

}  // namespace tarnovik::engine
