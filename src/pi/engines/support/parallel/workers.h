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
// The library behind it is a build choice (TARNOVIK_PARALLEL), one backend
// header each: oneTBB (tbb_backend.h), std::async futures for targets without
// oneTBB but with threads (std_backend.h), or plain calls on the calling
// thread (serial_backend.h). A backend gives Processors(), Run, Invoke, For
// and CanStart; Workers decides when work is worth handing out at all.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "pi/engines/support/tuning.h"

#if defined(TARNOVIK_PARALLEL_TBB)
#include "pi/engines/support/parallel/tbb_backend.h"
#elif defined(TARNOVIK_PARALLEL_STD)
#include "pi/engines/support/parallel/std_backend.h"
#elif defined(TARNOVIK_PARALLEL_SERIAL)
#include "pi/engines/support/parallel/serial_backend.h"
#else
#error "TARNOVIK_PARALLEL_TBB, TARNOVIK_PARALLEL_STD or TARNOVIK_PARALLEL_SERIAL must be defined"
#endif

namespace tarnovik::engine {

class Workers {
 public:
  // threads: how many may work at once, the caller's own included, up to
  // kMaxWorkingThreads and the processors this process may run on; with 1
  // everything runs on the calling thread. Threads start only when work is
  // handed out, so an evaluation too small to split starts none.
  explicit Workers(int threads) : threads_(std::clamp(threads, 1, MostThreads())), backend_(threads_) {}
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int Threads() const { return threads_; }

  static int MostThreads() { return std::clamp(ParallelBackend::Processors(), 1, kMaxWorkingThreads); }

  // Runs work with these threads; Invoke and For inside it share them.
  template <typename Work>
  void Run(Work&& work) {
    if (threads_ > 1)
      backend_.Run(std::forward<Work>(work));
    else
      work();
  }

  // first and second, side by side when worthIt and a thread is free.
  template <typename First, typename Second>
  void Invoke(bool worthIt, First&& first, Second&& second) {
    if (!worthIt || threads_ == 1 || !backend_.CanStart()) {
      first();
      second();
      return;
    }
    backend_.Invoke(std::forward<First>(first), std::forward<Second>(second));
  }

  // body(i) for every i from 0 to count - 1, in any order and on any thread.
  template <typename Body>
  void For(std::int64_t count, Body&& body) {
    if (count <= 1 || threads_ == 1 || !backend_.CanStart()) {
      for (std::int64_t i = 0; i < count; ++i) body(i);
      return;
    }
    backend_.For(count, body);
  }

 private:
  int threads_;
  ParallelBackend backend_;
};

}  // namespace tarnovik::engine
