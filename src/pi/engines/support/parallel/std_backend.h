#pragma once
// The parallel layer on the standard library's threads, for targets without
// oneTBB (WebAssembly with threads, Windows): a pool of the evaluation's own
// threads, started as splits first want them and kept until the evaluation
// ends, so that a thread is started once per evaluation, not once per split
// (under Wine a start costs a millisecond). A split hands its first half to
// an idle thread of the pool and runs the second itself; with none idle, it
// runs both. Halves are only ever handed to a thread that is free, never
// queued, so a half that splits again never waits for a thread that waits
// for it. For splits into halves.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "pi/engines/support/tuning.h"

namespace tarnovik::engine {

class ParallelBackend {
 public:
  explicit ParallelBackend(int threads) : most_(threads - 1) {}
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

  template <typename Work>
  void Run(Work&& work) {
    work();
  }

  bool CanStart() const { return true; }

  template <typename First, typename Second>
  void Invoke(First&& first, Second&& second) {
    Half half;
    half.work = std::ref(first);
    Helper* helper = IdleHelper();
    if (!helper) {
      first();
      second();
      return;
    }
    Hand(*helper, half);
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

  // A half handed to a helper, on the frame of the split that waits for it.
  struct Half {
    std::function<void()> work;
    std::exception_ptr error;
    std::atomic<bool> done{false};
    Helper* by = nullptr;
  };

  // Each helper waits for its work under a lock of its own, and counts the
  // halves it has finished: a split waits on that count, which outlives the
  // half (once done is set, the split may return and the half be gone), and
  // a half's end wakes only the splits that wait for that helper.
  struct Helper {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    Half* half = nullptr;  // the work it has, while it has some
    bool stopping = false;
    std::atomic<unsigned> finished{0};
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
    if (static_cast<int>(helpers_.size()) >= most_) return nullptr;
    auto helper = std::make_unique<Helper>();
    try {
      helper->thread = std::thread([this, h = helper.get()] { Serve(*h); });
    } catch (const std::system_error&) {
      most_ = static_cast<int>(helpers_.size());
      return nullptr;
    }
    helpers_.push_back(std::move(helper));
    return helpers_.back().get();
  }

  void Hand(Helper& helper, Half& half) {
    half.by = &helper;
    {
      const std::lock_guard<std::mutex> lock(helper.mutex);
      helper.half = &half;
    }
    helper.wake.notify_one();
  }

  static void Wait(Half& half) {
    Helper& helper = *half.by;
    for (;;) {
      const unsigned seen = helper.finished.load();
      if (half.done.load()) return;
      helper.finished.wait(seen);
    }
  }

  void Serve(Helper& helper) {
    for (;;) {
      Half* half;
      {
        std::unique_lock<std::mutex> lock(helper.mutex);
        helper.wake.wait(lock, [&] { return helper.half != nullptr || helper.stopping; });
        if (!helper.half) return;
        half = helper.half;
        helper.half = nullptr;
      }
      try {
        half->work();
      } catch (...) {
        half->error = std::current_exception();
      }
      {
        // Idle again before the split may return and hand out its next half.
        const std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(&helper);
      }
      half->done.store(true);  // the last touch of the half
      helper.finished.fetch_add(1);
      helper.finished.notify_all();
    }
  }

  std::mutex mutex_;  // the pool's: its helpers and which of them are idle
  std::vector<std::unique_ptr<Helper>> helpers_;
  std::vector<Helper*> idle_;
  int most_;  // helpers the pool may have: the evaluation's threads but the caller's own
};

}  // namespace tarnovik::engine
