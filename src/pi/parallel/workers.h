#pragma once
// Fork-join for the engines' trees: the threads of one evaluation, and the
// two ways work is split among them. Which halves run on which thread never
// changes a result: every split is fixed by the sizes alone, and each half
// writes only its own values. An exception thrown by either half, on any
// thread, reaches the caller once both halves are done, so the frames the
// halves refer to outlive them.
//
// The library behind it is a build choice (TARNOVIK_PARALLEL): oneTBB's task
// arena and parallel_invoke; a pool of std::threads owned by the Workers
// object, for targets without oneTBB but with threads; or plain calls on the
// calling thread.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "pi/common/thresholds.h"

#if defined(TARNOVIK_PARALLEL_TBB)
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>
#elif defined(TARNOVIK_PARALLEL_STD)
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#elif !defined(TARNOVIK_PARALLEL_SERIAL)
#error "TARNOVIK_PARALLEL_TBB, TARNOVIK_PARALLEL_STD or TARNOVIK_PARALLEL_SERIAL must be defined"
#endif

namespace tarnovik::engine {

class Workers {
 public:
  // threads: how many may work at once, the caller's own included, up to
  // kMaxWorkingThreads; with 1 everything runs on the calling thread.
  // Threads start only when work is handed out, so an evaluation too small
  // to split starts none.
  explicit Workers(int threads)
      : threads_(std::clamp(threads, 1, kMaxWorkingThreads))
#if defined(TARNOVIK_PARALLEL_TBB)
        , arena_(threads_)
#endif
  {
  }
#if defined(TARNOVIK_PARALLEL_STD)
  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : pool_) thread.join();
  }
#endif
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int Threads() const { return threads_; }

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
    if (!worthIt || threads_ == 1) {
      first();
      second();
      return;
    }
#if defined(TARNOVIK_PARALLEL_TBB)
    tbb::parallel_invoke(std::forward<First>(first), std::forward<Second>(second));
#elif defined(TARNOVIK_PARALLEL_STD)
    auto runFirst = [&first] { first(); };
    Task task;
    task.run = [](void* work) { (*static_cast<decltype(runFirst)*>(work))(); };
    task.work = &runFirst;
    if (!Hand(task)) {
      first();
      second();
      return;
    }
    try {
      second();
    } catch (...) {
      Wait(task);  // first still refers to this frame
      throw;
    }
    Wait(task);
    if (task.error) std::rethrow_exception(task.error);
#else
    first();
    second();
#endif
  }

  // body(i) for every i from 0 to count - 1, in any order and on any thread.
  template <typename Body>
  void For(std::int64_t count, Body&& body) {
    if (count <= 1 || threads_ == 1) {
      for (std::int64_t i = 0; i < count; ++i) body(i);
      return;
    }
#if defined(TARNOVIK_PARALLEL_TBB)
    tbb::parallel_for(std::int64_t{0}, count, [&](std::int64_t i) { body(i); });
#else
    Halves(0, count, body);
#endif
  }

 private:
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
#elif defined(TARNOVIK_PARALLEL_STD)
  // A thread for every split would start and end a hundred times an
  // evaluation, and where threads are dear (WebAssembly in a browser starts
  // each through the page's own thread) that shows: the threads start as
  // splits first need them, at most threads_ - 1, and then serve one half
  // after another until the Workers object goes.
  struct Task {
    void (*run)(void*) = nullptr;
    void* work = nullptr;
    std::exception_ptr error;  // written by the pool thread before done
    bool done = false;         // under mutex_
    std::condition_variable finished;
  };

  // Gives task to a thread that has nothing to do, or to a new one while
  // fewer than threads_ - 1 run; false when all are busy.
  bool Hand(Task& task) {
    const std::lock_guard lock(mutex_);
    if (idle_ > 0) {
      --idle_;
      queue_.push_back(&task);
      wake_.notify_one();
      return true;
    }
    if (static_cast<int>(pool_.size()) == threads_ - 1) return false;
    pool_.emplace_back([this] { Serve(); });
    queue_.push_back(&task);
    return true;
  }

  void Wait(Task& task) {
    std::unique_lock lock(mutex_);
    task.finished.wait(lock, [&] { return task.done; });
  }

  // A pool thread: each task queued was handed to a thread that was idle or
  // new, so none waits for a thread that never comes.
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      Task& task = *queue_.back();
      queue_.pop_back();
      lock.unlock();
      try {
        task.run(task.work);
      } catch (...) {
        task.error = std::current_exception();
      }
      lock.lock();
      task.done = true;
      task.finished.notify_one();  // under the lock: the task's frame may go once done is seen
      ++idle_;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Task*> queue_;  // handed out, not yet taken
  int idle_ = 0;              // threads waiting for a task, less those already handed one
  bool stop_ = false;
  std::vector<std::thread> pool_;
#endif
};

}  // namespace tarnovik::engine
