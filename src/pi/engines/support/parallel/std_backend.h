#pragma once
// The parallel layer on the standard library's threads, for targets without
// oneTBB (WebAssembly with threads, Windows): a pool of the evaluation's own
// threads, started as the work first wants them and kept until the
// evaluation ends, so that a thread is started once per evaluation, not once
// per split or task (under Wine a start costs a millisecond). A split hands
// its first half, and Spawn its task, to an idle thread of the pool; with
// none idle, the calling thread runs it. Work is only ever handed to a
// thread that is free, never queued, so a half that splits again never
// waits for a thread that waits for it. For splits into halves.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "pi/engines/support/integers/block_cache.h"
#include "pi/engines/support/tuning.h"

namespace tarnovik::engine {

class ParallelBackend {
 public:
  explicit ParallelBackend(int threads) : threads_(threads), mostHelpers_(threads - 1) {}
  ~ParallelBackend() {
    for (auto& helper : helpers_) {
      {
        const std::lock_guard<std::mutex> lock(helper->mutex);
        helper->stopping = true;
      }
      helper->wake.notify_one();
    }
    for (auto& helper : helpers_) helper->thread.join();
  }
  ParallelBackend(const ParallelBackend&) = delete;
  ParallelBackend& operator=(const ParallelBackend&) = delete;

  static int Processors() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? kMaxWorkingThreads : static_cast<int>(hardware);
  }

  int Start() const { return threads_; }
  bool Running() const { return running_; }
  bool Cancelled() const { return failed_.load(); }

  // work, then every task it spawned, directly or from its tasks; the first
  // exception of any of them reaches the caller once all are done.
  template <typename Work>
  void Run(Work&& work) {
    running_ = true;
    try {
      work();
    } catch (...) {
      Fail(std::current_exception());
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      allDone_.wait(lock, [this] { return outstanding_ == 0; });
    }
    running_ = false;
    const std::exception_ptr failure = std::exchange(failure_, nullptr);
    failed_ = false;
    if (failure) std::rethrow_exception(failure);
  }

  template <typename Task>
  void Spawn(Task&& task) {
    if (failed_.load()) return;  // cancelled beside a failure
    Helper* helper = IdleHelper();
    if (!helper) {
      task();
      return;
    }
    // Counted only once nothing can throw any more (the function may
    // allocate): a count that no helper takes back would keep Run waiting.
    std::function<void()> work;
    try {
      work = std::forward<Task>(task);
    } catch (...) {
      BackToIdle(*helper);
      throw;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++outstanding_;
    }
    Hand(*helper, std::move(work), nullptr);
  }

  template <typename Task>
  void SpawnBackground(Task&& task) {
    Spawn(std::forward<Task>(task));
  }

  template <typename First, typename Second>
  void Invoke(First&& first, Second&& second) {
    Helper* helper = IdleHelper();
    if (!helper) {
      first();
      second();
      return;
    }
    Half half;
    Hand(*helper, std::ref(first), &half);
    try {
      second();
    } catch (...) {
      Wait(half);  // first still refers to this frame
      throw;
    }
    Wait(half);
    if (half.error) std::rethrow_exception(half.error);
  }

  template <typename Body>
  void For(std::int64_t count, Body& body) {
    Halves(0, count, body);
  }

 private:
  struct Helper;

  // What a split waits for: its first half, handed to a helper.
  struct Half {
    std::exception_ptr error;
    bool done = false;  // under the helper's lock
    Helper* by = nullptr;
  };

  // Each helper waits for its work under a lock of its own, and marks the
  // halves it finishes done under it: a split waits on the helper's
  // condition, which outlives the half (once done is set, the split may
  // return and the half be gone), and a half's end wakes only the splits
  // that wait for that helper. Locks and conditions, not atomic waits:
  // where the system has no futex (Windows), the atomic waits of the C++
  // library that MinGW-w64 brings lost wake-ups, and the tests under Wine
  // hung in them.
  struct Helper {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;      // work for it, or the pool's end
    std::condition_variable finished;  // a half of a split done
    std::function<void()> work;  // what it has to do, while it has something
    Half* half = nullptr;        // the split's, for a split's half
    bool stopping = false;
  };

  template <typename Body>
  void Halves(std::int64_t lo, std::int64_t hi, Body& body) {
    if (hi - lo == 1) {
      body(lo);
      return;
    }
    const std::int64_t mid = lo + (hi - lo) / 2;
    Invoke([&] { Halves(lo, mid, body); }, [&] { Halves(mid, hi, body); });
  }

  void Fail(std::exception_ptr error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) failure_ = std::move(error);
    failed_ = true;
  }

  // A helper with nothing to do, started now if the pool may still grow;
  // null when all are busy or no thread could be started (the system's
  // limit: the work then runs here).
  Helper* IdleHelper() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      Helper* helper = idle_.back();
      idle_.pop_back();
      return helper;
    }
    if (static_cast<int>(helpers_.size()) >= mostHelpers_) return nullptr;
    // Room for every helper first: once its thread runs, neither list may
    // fail to take it (idle_ takes it from Serve, where nothing catches).
    helpers_.reserve(static_cast<std::size_t>(mostHelpers_));
    idle_.reserve(static_cast<std::size_t>(mostHelpers_));
    auto helper = std::make_unique<Helper>();
    try {
      helper->thread = std::thread([this, h = helper.get()] {
        Serve(*h);
        ReleaseThreadBlocks();  // GMP's memory this thread kept, where it kept any
      });
    } catch (const std::system_error&) {
      mostHelpers_ = static_cast<int>(helpers_.size());
      return nullptr;
    }
    helpers_.push_back(std::move(helper));
    return helpers_.back().get();
  }

  void BackToIdle(Helper& helper) {
    const std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(&helper);
  }

  void Hand(Helper& helper, std::function<void()> work, Half* half) {
    if (half) half->by = &helper;
    {
      const std::lock_guard<std::mutex> lock(helper.mutex);
      helper.work = std::move(work);
      helper.half = half;
    }
    helper.wake.notify_one();
  }

  static void Wait(Half& half) {
    Helper& helper = *half.by;
    std::unique_lock<std::mutex> lock(helper.mutex);
    helper.finished.wait(lock, [&] { return half.done; });
  }

  void Serve(Helper& helper) {
    for (;;) {
      std::function<void()> work;
      Half* half;
      {
        std::unique_lock<std::mutex> lock(helper.mutex);
        helper.wake.wait(lock, [&] { return helper.work != nullptr || helper.stopping; });
        if (!helper.work) return;
        work = std::exchange(helper.work, nullptr);
        half = helper.half;
      }
      std::exception_ptr error;
      try {
        work();
      } catch (...) {
        error = std::current_exception();
      }
      work = nullptr;  // what the task held goes with it, on its own thread
      BackToIdle(helper);  // before the work's waiter may go on and hand out more
      if (half) {
        {
          const std::lock_guard<std::mutex> lock(helper.mutex);
          half->error = error;
          half->done = true;  // the last touch of the half
        }
        helper.finished.notify_all();
      } else {
        if (error) Fail(error);
        bool last;
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          last = --outstanding_ == 0;
        }
        if (last) allDone_.notify_all();
      }
    }
  }

  std::mutex mutex_;  // the pool's: its helpers, which are idle, the tasks outstanding, the first failure
  std::vector<std::unique_ptr<Helper>> helpers_;
  std::vector<Helper*> idle_;
  const int threads_;  // the evaluation's threads: the helpers and the caller
  int mostHelpers_;    // threads_ - 1, or those started once the system refused one; under mutex_
  std::atomic<bool> running_{false};  // within Run
  int outstanding_ = 0;  // tasks spawned and not yet done, under mutex_
  std::condition_variable allDone_;  // outstanding_ back at 0
  std::atomic<bool> failed_{false};  // a task or Run's work has thrown
  std::exception_ptr failure_;       // the first of what they threw
};

}  // namespace tarnovik::engine
