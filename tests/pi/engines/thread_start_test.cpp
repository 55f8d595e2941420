// A system that will not start all the threads an evaluation may work with
// (a limit on processes, as a container's or a service's): the evaluation
// runs on its caller's thread instead, with the same limbs, where before the
// refusal ended the process from one of oneTBB's own threads.

#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

#include "pi/engines/front/evaluate.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/definition/sizing.h"
#include "support/pi/engine_match.h"

namespace {

// Threads started here and still running, and how many may run at once
// (negative: no limit), standing in for the system's limit.
std::atomic<int> running{0};
std::atomic<int> threadLimit{-1};

struct Start {
  void* (*routine)(void*);
  void* argument;
};

void* RunCounted(void* p) {
  const Start start = *static_cast<Start*>(p);
  delete static_cast<Start*>(p);
  void* result = start.routine(start.argument);
  running.fetch_sub(1);
  return result;
}

}  // namespace

// Every thread of this program, oneTBB's included, starts here.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  const int limit = threadLimit.load();
  if (running.fetch_add(1) >= limit && limit >= 0) {
    running.fetch_sub(1);
    return EAGAIN;
  }
  auto* start = new Start{routine, argument};
  const int error = create(thread, attributes, RunCounted, start);
  if (error != 0) {
    delete start;
    running.fetch_sub(1);
  }
  return error;
}

namespace tarnovik::engine {
namespace {

// With fewer threads to be had than the evaluation's workers, it starts
// none and gives the one-thread limbs; with enough, it starts them. Each
// limit in a fresh process, with no threads left over from other tests.
TEST(ThreadStartDeathTest, TooFewThreadsToBeHadGiveTheSameLimbsOnTheCallersThread) {
#if !defined(TARNOVIK_PARALLEL_TBB)
  GTEST_SKIP() << "only oneTBB's threads are tried before the work is split";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int most = Workers::MostThreads();
  if (most < 2) GTEST_SKIP() << "one processor: an evaluation starts no thread";
  const Sizes sizes = ComputeSizes(20000).sizes;
  for (const int limit : std::set<int>{0, (most - 1) / 2, most - 2, most - 1}) {
    const bool enough = limit >= most - 1;
    EXPECT_EXIT(
        {
          const testing::EngineResult want = testing::RunEngines(sizes.TopLimb, sizes.Terms, 1);
          threadLimit = limit;
          // Workers whose threads could not start say so, so that no split
          // divides work for threads that are not there.
          Workers tried(most);
          tried.Run([] {});
          const bool told = (tried.Threads() == most) == enough && (tried.Threads() == 1) == !enough;
          const testing::EngineResult got = testing::RunEngines(sizes.TopLimb, sizes.Terms, most);
          const bool same = testing::FirstDifference(got.limbs, want.limbs).empty() && got.passes == want.passes;
          std::_Exit(told && same && (running.load() > 0) == enough ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << limit << " threads to be had, " << most << " working";
  }
}

}  // namespace
}  // namespace tarnovik::engine
