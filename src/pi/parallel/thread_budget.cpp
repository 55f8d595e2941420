/*
 * Hands halves to workers through a queue of pointers to tasks that live in the stack frame of the
 * RunBoth call offering them. So once second returns, that call takes its task back from the queue
 * or waits until it is done. mutex_ guards the queue and the idle and stopping state; the work
 * runs with it released.
 */
#include "pi/parallel/thread_budget.h"

#include <algorithm>

namespace tarnovik::engine {

ThreadBudget::~ThreadBudget() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  offered_.notify_all();
  for (std::thread& t : threads_) t.join();
}

ThreadBudget::Task* ThreadBudget::TakeLocked() {
  if (queue_.empty()) return nullptr;
  Task* task = queue_.front();
  queue_.pop_front();
  return task;
}

void ThreadBudget::Run(Task* task) {
  (*task->work)();
  {
    // Setting done under the lock keeps a waiter from missing the notification between its check
    // and its wait. The task may be gone once the lock is released.
    std::lock_guard<std::mutex> lock(mutex_);
    task->done.store(true, std::memory_order_release);
  }
  finished_.notify_all();
}

void ThreadBudget::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    offered_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
    Task* task = TakeLocked();
    lock.unlock();
    Run(task);
    lock.lock();
  }
}

void ThreadBudget::RunBoth(const std::function<void()>& first, const std::function<void()>& second) {
  if (workers_ == 0) {
    first();
    second();
    return;
  }
  Task task;
  task.work = &first;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(&task);
    if (idle_ == 0 && static_cast<int>(threads_.size()) < workers_) threads_.emplace_back([this] { WorkerLoop(); });
  }
  offered_.notify_one();
  second();

  std::unique_lock<std::mutex> lock(mutex_);
  // Not taken yet: run it here.
  const auto mine = std::find(queue_.begin(), queue_.end(), &task);
  if (mine != queue_.end()) {
    queue_.erase(mine);
    lock.unlock();
    first();
    return;
  }
  // Taken by a worker: help with other offered work until it is done.
  while (!task.done.load(std::memory_order_acquire)) {
    if (Task* other = TakeLocked()) {
      lock.unlock();
      Run(other);
      lock.lock();
    } else {
      // Waiters share finished_, so a wake may be for another task and done is checked again.
      finished_.wait(lock);
    }
  }
}

}  // namespace tarnovik::engine
