#pragma once
// The worker threads of one evaluation. Work is split into independent
// halves: RunBoth offers the first half to the workers and runs the second
// itself; if no worker has taken the first half by then, the caller runs it
// too, and while it waits for a worker's half it helps with other offered
// work. Halves are offered at every level of the trees, so idle workers find
// work wherever it is left. What is computed never depends on where it runs.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnovik::engine {

class ThreadBudget {
 public:
  // threads: how many threads may work at once, the caller's own included.
  // A worker starts only when a half is offered and none is idle, so an
  // evaluation that offers little starts few threads, and one that offers
  // nothing starts none.
  explicit ThreadBudget(int threads) : workers_(threads > 1 ? threads - 1 : 0) {}
  ~ThreadBudget();
  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  void RunBoth(const std::function<void()>& first, const std::function<void()>& second);

 private:
  struct Task {
    const std::function<void()>* work;
    std::atomic<bool> done{false};
  };
  void WorkerLoop();
  // Takes an offered task, or none; the lock must be held.
  Task* TakeLocked();
  void Run(Task* task);

  const int workers_;
  std::mutex mutex_;
  std::condition_variable offered_;   // a task was offered, or the end came
  std::condition_variable finished_;  // a task was done
  std::deque<Task*> queue_;
  std::vector<std::thread> threads_;
  int idle_ = 0;  // workers waiting for an offer
  bool stopping_ = false;
};

// Runs first and second, side by side when worth it and there are workers.
template <typename First, typename Second>
void RunBoth(ThreadBudget* budget, bool worthIt, First&& first, Second&& second) {
  if (budget != nullptr && worthIt) {
    budget->RunBoth(std::function<void()>(std::forward<First>(first)),
                    std::function<void()>(std::forward<Second>(second)));
  } else {
    first();
    second();
  }
}

}  // namespace tarnovik::engine
