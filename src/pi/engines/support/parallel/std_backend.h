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
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    for (auto& helper : helpers_) helper->wake.notify_one();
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
  // A half handed to a helper, on the frame of the split that waits for it.
  struct Half {
    std::function<void()> work;
    std::exception_ptr error;
    bool done = false;
  };

  struct Helper {
    std::thread thread;
    std::condition_variable wake;
    Half* half = nullptr;  // the work it has, while it has some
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
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      helper.half = &half;
    }
    helper.wake.notify_one();
  }

  void Wait(Half& half) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return half.done; });
  }

  void Serve(Helper& helper) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      helper.wake.wait(lock, [&] { return helper.half != nullptr || stopping_; });
      if (!helper.half) return;
      Half& half = *helper.half;
      lock.unlock();
      try {
        half.work();
      } catch (...) {
        half.error = std::current_exception();
      }
      lock.lock();
      helper.half = nullptr;
      half.done = true;
      idle_.push_back(&helper);
      finished_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<std::unique_ptr<Helper>> helpers_;
  std::vector<Helper*> idle_;
  int most_;  // helpers the pool may have: the evaluation's threads but the caller's own
  bool stopping_ = false;
};

}  // namespace tarnovik::engine
