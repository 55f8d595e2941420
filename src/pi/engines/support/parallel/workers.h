#pragma once
// Fork-join for the engines' trees: the threads of one evaluation, and the
// two ways work is split among them. Which halves run on which thread never
// changes a result: every split is fixed by the sizes alone, and each half
// writes only its own values. An exception thrown by either half, on any
// thread, reaches the caller once both halves are done, so the frames the
// halves refer to outlive them. A split that a throw beside it cancels
// throws in turn instead of returning, so that nothing after it reads what
// its halves did not write.
//
// The library behind it is a build choice (TARNOVIK_PARALLEL): oneTBB's task
// arena and parallel_invoke; std::async futures, for targets without oneTBB
// but with threads; or plain calls on the calling thread.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "pi/engines/support/tuning.h"

#if defined(TARNOVIK_PARALLEL_TBB)
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <mutex>

#include "pi/engines/support/parallel/thread_probe.h"
#elif defined(TARNOVIK_PARALLEL_STD)
#include <atomic>
#include <future>
#include <system_error>
#elif !defined(TARNOVIK_PARALLEL_SERIAL)
#error "TARNOVIK_PARALLEL_TBB, TARNOVIK_PARALLEL_STD or TARNOVIK_PARALLEL_SERIAL must be defined"
#endif

namespace tarnovik::engine {

// Thrown by a split whose halves were dropped because work beside it threw.
// It never reaches the caller: the exception that cancelled the work does.
class SplitCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "work cancelled beside a failure"; }
};

class Workers {
 public:
  // threads: how many may work at once, the caller's own included, up to
  // kMaxWorkingThreads and the processors this process may run on; with 1
  // everything runs on the calling thread. Threads start only when work is
  // handed out, so an evaluation too small to split starts none.
  explicit Workers(int threads)
      : threads_(std::clamp(threads, 1, MostThreads()))
#if defined(TARNOVIK_PARALLEL_TBB)
        , arena_(threads_)
#elif defined(TARNOVIK_PARALLEL_STD)
        , spare_(threads_ - 1)
#endif
  {
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int Threads() const { return threads_; }

  // oneTBB counts the processors of the process's affinity mask, which
  // std::thread::hardware_concurrency does not, and refuses an arena wider
  // than that with a warning on standard error: on the user's screen.
  static int MostThreads() {
#if defined(TARNOVIK_PARALLEL_TBB)
    return std::clamp(tbb::info::default_concurrency(), 1, kMaxWorkingThreads);
#else
    return kMaxWorkingThreads;
#endif
  }

  // Runs work with these threads; Invoke and For inside it share them.
  template <typename Work>
  void Run(Work&& work) {
#if defined(TARNOVIK_PARALLEL_TBB)
    if (threads_ > 1) {
      arena_.execute(std::forward<Work>(work));
      return;
    }
#endif
    work();
  }

  // first and second, side by side when worthIt and a thread is free.
  template <typename First, typename Second>
  void Invoke(bool worthIt, First&& first, Second&& second) {
    if (!worthIt || threads_ == 1 || !ThreadsStart()) {
      first();
      second();
      return;
    }
#if defined(TARNOVIK_PARALLEL_TBB)
    tbb::parallel_invoke(std::forward<First>(first), std::forward<Second>(second));
    ThrowIfCancelled();
#elif defined(TARNOVIK_PARALLEL_STD)
    if (!TakeThread()) {
      first();
      second();
      return;
    }
    std::future<void> other;
    try {
      other = std::async(std::launch::async, [&] {
        const ReturnThread returned{spare_};
        first();
      });
    } catch (const std::system_error&) {
      // No thread could be started (the system's limit): both halves here.
      spare_.fetch_add(1);
      first();
      second();
      return;
    } catch (...) {
      spare_.fetch_add(1);
      throw;
    }
    try {
      second();
    } catch (...) {
      other.wait();  // first still refers to this frame
      throw;
    }
    other.get();
#else
    first();
    second();
#endif
  }

  // body(i) for every i from 0 to count - 1, in any order and on any thread.
  template <typename Body>
  void For(std::int64_t count, Body&& body) {
    if (count <= 1 || threads_ == 1 || !ThreadsStart()) {
      for (std::int64_t i = 0; i < count; ++i) body(i);
      return;
    }
#if defined(TARNOVIK_PARALLEL_TBB)
    tbb::parallel_for(std::int64_t{0}, count, [&](std::int64_t i) { body(i); });
    ThrowIfCancelled();
#else
    Halves(0, count, body);
#endif
  }

 private:
  // Whether this evaluation's threads can run, tried once, at the first
  // split (thread_probe.h): where they cannot, all of it runs on the caller.
  bool ThreadsStart() {
#if defined(TARNOVIK_PARALLEL_TBB)
    std::call_once(probed_, [this] { threadsStart_ = ThreadsCanStart(threads_ - 1); });
    return threadsStart_;
#else
    return true;
#endif
  }

#if defined(TARNOVIK_PARALLEL_TBB)
  // Once a task throws, oneTBB cancels the work that shares its group,
  // splits nested in that work included: their halves that had not started
  // are dropped, and parallel_invoke and parallel_for return as if done.
  static void ThrowIfCancelled() {
    if (tbb::is_current_task_group_canceling()) throw SplitCancelled();
  }
#endif

  template <typename Body>
  void Halves(std::int64_t lo, std::int64_t hi, Body& body) {
    if (hi - lo == 1) {
      body(lo);
      return;
    }
    const std::int64_t mid = lo + (hi - lo) / 2;
    Invoke(true, [&] { Halves(lo, mid, body); }, [&] { Halves(mid, hi, body); });
  }

  int threads_;
#if defined(TARNOVIK_PARALLEL_TBB)
  tbb::task_arena arena_;
  std::once_flag probed_;
  bool threadsStart_ = false;
#elif defined(TARNOVIK_PARALLEL_STD)
  // Threads that may still be started: each Invoke that hands a half to a
  // thread of its own takes one for as long as the half runs.
  bool TakeThread() {
    int spare = spare_.load();
    while (spare > 0)
      if (spare_.compare_exchange_weak(spare, spare - 1)) return true;
    return false;
  }
  struct ReturnThread {
    std::atomic<int>& spare;
    ~ReturnThread() { spare.fetch_add(1); }
  };
  std::atomic<int> spare_;
#endif
};

}  // namespace tarnovik::engine
