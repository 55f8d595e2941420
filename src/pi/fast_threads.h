#pragma once
// A budget of worker threads shared by one evaluation. Work is split into
// independent halves; a half runs on a new thread only when a thread is free
// and the work is large enough to pay for starting one, otherwise in the
// caller. What is computed never depends on where it runs.

#include <atomic>
#include <thread>
#include <utility>

namespace tarnovik {

class ThreadBudget {
 public:
  // threads: how many threads may run at once, the caller's own included.
  explicit ThreadBudget(int threads) : spare_(threads > 1 ? threads - 1 : 0) {}

  bool TryTake() {
    int n = spare_.load(std::memory_order_relaxed);
    while (n > 0)
      if (spare_.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) return true;
    return false;
  }
  void Give() { spare_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  std::atomic<int> spare_;
};

// Runs first and second, side by side when worth it and a thread is free.
template <typename First, typename Second>
void RunBoth(ThreadBudget* budget, bool worthIt, First&& first, Second&& second) {
  if (budget != nullptr && worthIt && budget->TryTake()) {
    std::thread worker([&] { first(); });
    second();
    worker.join();
    budget->Give();
  } else {
    first();
    second();
  }
}

}  // namespace tarnovik
