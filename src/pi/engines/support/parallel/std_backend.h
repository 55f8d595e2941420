#pragma once
// The parallel layer on the standard library's threads, for targets without
// oneTBB: each split hands one half to a thread of its own (std::async), as
// long as the evaluation's width leaves one spare; For splits into halves.

#include <atomic>
#include <cstdint>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "pi/engines/support/tuning.h"

namespace tarnovik::engine {

class ParallelBackend {
 public:
  explicit ParallelBackend(int threads) : spare_(threads - 1) {}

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
  }

  template <typename Body>
  void For(std::int64_t count, Body& body) {
    Halves(0, count, body);
  }

 private:
  template <typename Body>
  void Halves(std::int64_t lo, std::int64_t hi, Body& body) {
    if (hi - lo == 1) {
      body(lo);
      return;
    }
    const std::int64_t mid = lo + (hi - lo) / 2;
    Invoke([&] { Halves(lo, mid, body); }, [&] { Halves(mid, hi, body); });
  }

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
};

}  // namespace tarnovik::engine
