#pragma once
// For the threads of Workers on oneTBB (workers.h).

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnovik::engine {

// Each thread that works for a Run on a processor of the mask of its own,
// from its first task of that Run on, the caller of Run on the first:
// left to itself, the system may keep two threads that wake each other on
// one processor for a whole evaluation (seen with 2 of 15 processors: the
// 2 threads took as long as one). The caller of Run gets its own mask back
// afterwards; oneTBB's threads keep theirs until a later Run.
class ThreadSpread {
 public:
  ThreadSpread() {
    CPU_ZERO(&mask_);
    if (pthread_getaffinity_np(pthread_self(), sizeof mask_, &mask_) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &mask_)) processors_.push_back(cpu);
  }

  // A number for each Run of the process, so that a thread is pinned once
  // for each.
  static std::uint64_t NextRun() {
    static std::atomic<std::uint64_t> runs{0};
    return runs.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  // On the thread about to run a task of Run number `run`; next counts the
  // threads pinned for it.
  void Pin(std::uint64_t run, std::atomic<int>& next) const {
    thread_local std::uint64_t pinnedFor = 0;
    if (pinnedFor == run || processors_.size() < 2) return;
    pinnedFor = run;
    const auto k = static_cast<std::size_t>(next.fetch_add(1, std::memory_order_relaxed));
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processors_[k % processors_.size()], &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
  }

  // The mask of the thread that made this, back on the calling thread.
  void Restore() const {
    if (processors_.size() >= 2) pthread_setaffinity_np(pthread_self(), sizeof mask_, &mask_);
  }

 private:
  cpu_set_t mask_;
  std::vector<int> processors_;
};

}  // namespace tarnovik::engine
