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
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "pi/engines/support/tuning.h"
#include "pi/engines/front/evaluate.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/definition/sizing.h"
#include "support/pi/engine_match.h"
#include "support/processors.h"

#if defined(TARNOVIK_PARALLEL_TBB)
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_group.h>
#endif

namespace tarnovik::engine {
namespace {

const std::vector<int> kThreadCounts = {1, 2, 3, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};

// Work that takes a while and counts itself while it runs, with a frame of
// its own that a stray half or task would corrupt once gone: a caller
// that returns while one still runs sees running above 0.
struct SlowWork {
  std::atomic<int>& running;
  void operator()() const {
    ++running;
    std::vector<int> local(1000, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(std::count(local.begin(), local.end(), 1), 1000);
    --running;
  }
};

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
      const SlowWork slow{running};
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

// A tree of tasks: each node spawns its halves and a Join runs the node's
// own step once both are done, on whichever thread finished last, after
// what both halves wrote. Every leaf and every step runs exactly once, and
// Run returns only once the root's step is done.
struct TaskTreeNode {
  int lo = 0, hi = 0;
  long sum = 0;
  Join join;
  TaskTreeNode* parent = nullptr;
  std::unique_ptr<TaskTreeNode> left, right;
};

void SpawnTaskTree(Workers& workers, TaskTreeNode& node, std::vector<int>& leafHits, std::atomic<int>& steps) {
  auto finish = [&steps](TaskTreeNode* done) {
    for (TaskTreeNode* n = done->parent; n != nullptr && n->join.Arrive(); n = n->parent) {
      n->sum = n->left->sum + n->right->sum;
      ++steps;
    }
  };
  if (node.hi - node.lo == 1) {
    ++leafHits[static_cast<std::size_t>(node.lo)];
    node.sum = node.lo;
    finish(&node);
    return;
  }
  const int mid = node.lo + (node.hi - node.lo) / 2;
  node.join.Expect(2);
  for (auto [child, lo, hi] : {std::tuple{&node.left, node.lo, mid}, std::tuple{&node.right, mid, node.hi}}) {
    *child = std::make_unique<TaskTreeNode>();
    (*child)->lo = lo;
    (*child)->hi = hi;
    (*child)->parent = &node;
  }
  TaskTreeNode* left = node.left.get();
  workers.Spawn(node.hi - node.lo >= 4, [&workers, left, &leafHits, &steps] {
    SpawnTaskTree(workers, *left, leafHits, steps);
  });
  SpawnTaskTree(workers, *node.right, leafHits, steps);
}

TEST(WorkersTest, SpawnedTasksAndTheirJoinsRunExactlyOnce) {
  for (int threads : kThreadCounts) {
    Workers workers(threads);
    constexpr int kLeaves = 1 << 11;
    std::vector<int> leafHits(kLeaves, 0);
    std::atomic<int> steps{0};
    TaskTreeNode root;
    root.hi = kLeaves;
    workers.Run([&] { SpawnTaskTree(workers, root, leafHits, steps); });
    EXPECT_EQ(std::count(leafHits.begin(), leafHits.end(), 1), kLeaves) << threads;
    EXPECT_EQ(steps.load(), kLeaves - 1) << threads;
    EXPECT_EQ(root.sum, static_cast<long>(kLeaves) * (kLeaves - 1) / 2) << threads;
  }
}

// A task that throws, on any thread: Run rethrows once no task that refers
// to its objects still runs, those spawned by the failing task included;
// a later Run with the same workers starts afresh.
TEST(WorkersTest, ASpawnedTaskThatThrowsReachesRunOnceNoTaskRuns) {
  for (int threads : kThreadCounts) {
    Workers workers(threads);
    std::atomic<int> running{0};
    const SlowWork slow{running};
    EXPECT_THROW(workers.Run([&] {
      workers.Spawn(true, slow);
      workers.Spawn(true, [&] {
        workers.Spawn(true, slow);
        throw std::runtime_error("task");
      });
    }),
                 std::runtime_error)
        << threads;
    EXPECT_EQ(running.load(), 0) << threads;
    std::atomic<int> ran{0};
    workers.Run([&] {
      for (int i = 0; i < 8; ++i) workers.Spawn(true, [&] { ++ran; });
    });
    EXPECT_EQ(ran.load(), 8) << threads;
  }
}

// A task that cannot be handed out, its copy failing as memory runs out,
// throws from Spawn: on one thread it runs where it is, with more its
// exception reaches Run's caller as any task's does, and the workers
// serve a later Run in full.
struct CopyFailingTask {
  std::atomic<int>* ran;
  explicit CopyFailingTask(std::atomic<int>& count) : ran(&count) {}
  CopyFailingTask(const CopyFailingTask&) { throw std::bad_alloc(); }
  void operator()() const { ++*ran; }
};

TEST(WorkersTest, ATaskThatCannotBeHandedOutReachesRun) {
  for (int threads : kThreadCounts) {
    Workers workers(threads);
    std::atomic<int> ran{0};
    bool threw = false;
    try {
      workers.Run([&] { workers.Spawn(true, CopyFailingTask(ran)); });
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    EXPECT_EQ(threw, workers.Threads() > 1) << threads;
    EXPECT_EQ(ran.load(), threw ? 0 : 1) << threads;
    std::atomic<int> later{0};
    workers.Run([&] {
      for (int i = 0; i < 8; ++i) workers.Spawn(true, [&] { ++later; });
    });
    EXPECT_EQ(later.load(), 8) << threads;
  }
}

// Background tasks, and the tasks they spawn, run exactly once before Run
// returns; one that throws reaches Run's caller once no task runs, and a
// throw beside them does too.
TEST(WorkersTest, BackgroundTasksRunOnceAndRunWaitsForThem) {
  for (int threads : kThreadCounts) {
    Workers workers(threads);
    std::atomic<int> ran{0}, nested{0};
    workers.Run([&] {
      for (int i = 0; i < 16; ++i)
        workers.SpawnBackground(true, [&] {
          ++ran;
          workers.Spawn(true, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++nested;
          });
        });
    });
    EXPECT_EQ(ran.load(), 16) << threads;
    EXPECT_EQ(nested.load(), 16) << threads;
    std::atomic<int> running{0};
    const SlowWork slow{running};
    for (bool inBackground : {true, false}) {
      EXPECT_THROW(workers.Run([&] {
        workers.SpawnBackground(true, slow);
        workers.Spawn(true, slow);
        auto failing = [] { throw std::runtime_error("task"); };
        if (inBackground)
          workers.SpawnBackground(true, failing);
        else
          workers.Spawn(true, failing);
      }),
                   std::runtime_error)
          << threads << (inBackground ? ", in the background" : "");
      EXPECT_EQ(running.load(), 0) << threads;
    }
  }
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
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) std::_Exit(2);
  const cpu_set_t narrow = testing::FirstProcessors(allowed, most);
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
