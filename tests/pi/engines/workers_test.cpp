// The parallel layer: every half and every index runs exactly once whatever
// the number of threads, nested splits finish, and an exception thrown on
// any thread reaches the caller once no work that shares its frames runs.

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pi/engines/support/tuning.h"
#include "pi/engines/front/evaluate.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/definition/sizing.h"
#include "support/pi/engine_match.h"

#if defined(TARNOVIK_PARALLEL_TBB)
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_group.h>
#endif

namespace tarnovik::engine {
namespace {

const std::vector<int> kThreadCounts = {1, 2, 3, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};

TEST(WorkersTest, NestedHalvesRunExactlyOnce) {
  for (int threads : kThreadCounts) {
    Workers workers(threads);
    std::vector<int> hits(1 << 12, 0);
    auto visit = [&](auto&& self, int lo, int hi) -> void {
      if (hi - lo == 1) {
        ++hits[static_cast<std::size_t>(lo)];
        return;
      }
      const int mid = lo + (hi - lo) / 2;
      workers.Invoke(hi - lo >= 4, [&] { self(self, lo, mid); }, [&] { self(self, mid, hi); });
    };
    workers.Run([&] { visit(visit, 0, static_cast<int>(hits.size())); });
    EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), static_cast<long>(hits.size())) << threads;
  }
}

TEST(WorkersTest, ForVisitsEveryIndexOnce) {
  for (int threads : kThreadCounts) {
    for (std::int64_t count : {0, 1, 2, 7, 1000}) {
      Workers workers(threads);
      std::vector<std::atomic<int>> hits(static_cast<std::size_t>(count));
      workers.Run([&] { workers.For(count, [&](std::int64_t i) { ++hits[static_cast<std::size_t>(i)]; }); });
      for (std::int64_t i = 0; i < count; ++i)
        ASSERT_EQ(hits[static_cast<std::size_t>(i)].load(), 1) << "index " << i << " of " << count << ", " << threads;
    }
  }
}

// Either half may throw, deep in a nested split; the caller gets the
// exception only once no half that refers to its frames still runs (work
// not yet started may be dropped).
TEST(WorkersTest, ExceptionsReachTheCallerOnceNoHalfRuns) {
  for (int threads : kThreadCounts) {
    for (bool throwFirst : {true, false}) {
      Workers workers(threads);
      std::atomic<int> running{0};
      auto slow = [&] {
        ++running;
        std::vector<int> local(1000, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(std::count(local.begin(), local.end(), 1), 1000);
        --running;
      };
      auto failing = [&] { throw std::runtime_error("leaf"); };
      auto nested = [&] {
        if (throwFirst)
          workers.Invoke(true, failing, slow);
        else
          workers.Invoke(true, slow, failing);
      };
      EXPECT_THROW(workers.Run([&] { workers.Invoke(true, slow, nested); }), std::runtime_error) << threads;
      EXPECT_EQ(running.load(), 0) << threads;
    }
  }
}

// A throw cancels the work beside it, and with it the splits that work
// starts from then on. Such a split must not return as if its halves had
// run: the code after it would go on with values never computed. The half
// that starts first waits until the other, on another thread, has thrown
// and cancelled their group, then splits.
TEST(WorkersTest, ASplitCancelledBesideAThrowDoesNotReturnAsDone) {
#if !defined(TARNOVIK_PARALLEL_TBB)
  GTEST_SKIP() << "only oneTBB cancels work beside a throw";
#else
  for (int threads : {2, kThreadCounts.back()}) {
    for (bool nestedFor : {false, true}) {
      Workers workers(threads);
      if (workers.Threads() < 2) GTEST_SKIP() << "one processor: no half runs beside another";
      std::atomic<bool> started{false};
      bool cancelled = false, wentOnWithout = false;
      auto half = [&] {
        if (started.exchange(true)) throw std::runtime_error("leaf");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!tbb::is_current_task_group_canceling() && std::chrono::steady_clock::now() < deadline)
          std::this_thread::yield();
        cancelled = tbb::is_current_task_group_canceling();
        std::atomic<int> ran{0};
        if (nestedFor)
          workers.For(8, [&](std::int64_t) { ++ran; });
        else
          workers.Invoke(true, [&] { ++ran; }, [&] { ++ran; });
        wentOnWithout = ran.load() != (nestedFor ? 8 : 2);
      };
      EXPECT_THROW(workers.Run([&] { workers.Invoke(true, half, half); }), std::runtime_error) << threads;
      EXPECT_TRUE(cancelled) << threads << ": the throw came after the waiting half had given up";
      EXPECT_FALSE(wentOnWithout) << threads << (nestedFor ? ", For" : ", Invoke");
    }
  }
#endif
}

TEST(WorkersTest, ExceptionsFromForReachTheCaller) {
  for (int threads : kThreadCounts) {
    Workers workers(threads);
    EXPECT_THROW(workers.Run([&] {
      workers.For(64, [](std::int64_t i) {
        if (i == 37) throw std::out_of_range("index 37");
      });
    }),
                 std::out_of_range)
        << threads;
  }
}

// The threads of this process, from the kernel's account of it.
int ThreadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return -1;
}

// An evaluation too small to split starts no thread, even when all may
// work; one large enough does, where the process may run on more than one
// processor. Each in a fresh process, with no threads left over from other
// tests.
TEST(WorkersDeathTest, SmallCountsStartNoThreads) {
#if !defined(TARNOVIK_PARALLEL_TBB)
  GTEST_SKIP() << "only oneTBB's workers outlive the evaluation, so that a count after it shows whether any started";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const bool oneProcessor = Workers::MostThreads() == 1;
  for (const auto& [digits, wantOne] : {std::pair{1000, true}, std::pair{131051, oneProcessor}}) {
    EXPECT_EXIT(
        {
          const Sizes sizes = ComputeSizes(digits).sizes;
          testing::RunEngines(sizes.TopLimb, sizes.Terms, 4);
          std::_Exit((ThreadsOfThisProcess() == 1) == wantOne ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << digits << " digits";
  }
}

// However many threads may work, an evaluation starts no more than
// kMaxWorkingThreads, the caller's own included.
TEST(WorkersDeathTest, EvaluationsStartNoMoreThreadsThanTheCap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_LE(Workers::MostThreads(), kMaxWorkingThreads);
  EXPECT_EQ(Workers(4 * kMaxWorkingThreads).Threads(), Workers::MostThreads());
#if defined(TARNOVIK_PARALLEL_TBB)
  // oneTBB starts no more threads than the process has processors: with no
  // more of them than the cap, the cap holds nothing back and the count
  // below would pass without it.
  if (tbb::info::default_concurrency() <= kMaxWorkingThreads)
    GTEST_SKIP() << tbb::info::default_concurrency() << " processors: the cap of " << kMaxWorkingThreads
                 << " threads is not reached here";
#endif
  EXPECT_EXIT(
      {
        const Sizes sizes = ComputeSizes(131051).sizes;
        testing::RunEngines(sizes.TopLimb, sizes.Terms, 4 * kMaxWorkingThreads);
        std::_Exit(ThreadsOfThisProcess() <= kMaxWorkingThreads ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// At most `most` of the processors this process may run on, then an
// evaluation that asks for many more threads: the exit status says whether
// it wrote nothing on standard error and kept to the processors it has.
[[noreturn]] void EvaluateOnProcessors(int most) {
  cpu_set_t allowed;
  cpu_set_t narrow;
  CPU_ZERO(&allowed);
  CPU_ZERO(&narrow);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) std::_Exit(2);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < most; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &narrow);
      ++taken;
    }
  if (sched_setaffinity(0, sizeof narrow, &narrow) != 0) std::_Exit(2);
  std::FILE* errors = std::tmpfile();
  if (errors == nullptr || dup2(fileno(errors), 2) < 0) std::_Exit(2);
  const Sizes sizes = ComputeSizes(20000).sizes;
  testing::RunEngines(sizes.TopLimb, sizes.Terms, 4 * kMaxWorkingThreads);
  const bool quiet = lseek(2, 0, SEEK_END) == 0;
  std::_Exit(quiet && ThreadsOfThisProcess() <= CPU_COUNT(&narrow) ? 0 : 1);
}

// A process allowed fewer processors than it asks threads for (taskset,
// a container's cpuset) gets no more threads than it may run, and nothing
// on standard error, which is the user's screen. One processor is fewer
// than the machine has on any machine of two or more; two are fewer only on
// a larger one.
TEST(WorkersDeathTest, ANarrowAffinityMaskIsHeldToQuietly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int most : {1, 2})
    EXPECT_EXIT(EvaluateOnProcessors(most), ::testing::ExitedWithCode(0), "") << most << " processors";
}

}  // namespace
}  // namespace tarnovik::engine
