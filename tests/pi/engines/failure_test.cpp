// One failure path from any thread: a leaf of the checked engine's parallel
// work that throws, or whose check fails, hands the count to the exact
// engine, which gives the same limbs; memory that cannot be had, on any
// thread and at any point of the work, ends the run with exactly one
// out-of-memory report. And the result never depends on the number of
// threads.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pi/engines/support/checks.h"
#include "pi/engines/support/integers/gmp_memory.h"
#include "pi/engines/front/evaluate.h"
#include "pi/engines/exact/engine.h"
#include "pi/definition/sizing.h"
#include "support/failure/expect_report.h"
#include "support/failure/failing_new.h"
#include "support/pi/engine_match.h"
#include "support/random_seed.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

// Under AddressSanitizer, an allocation that cannot be had must come back as
// null, as it does without it.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace tarnovik::engine {
namespace {

const int kAllThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

const std::string kOutOfMemoryReport = testing::RedirectedReport(testing::expected::outOfMemory, "1C3A:0236");

Sizes SizesOf(std::int32_t digits) { return ComputeSizes(digits).sizes; }

enum class Fault { Exception, FailedCheck };

struct FaultRow {
  Fault fault;
  int threads;
};

std::string Describe(const FaultRow& row) {
  return std::string(row.fault == Fault::Exception ? "exception" : "failed check") + " on " +
         std::to_string(row.threads) + " threads";
}

// 20000 digits: about 27000 Euler passes, a residue tree deep enough to be
// split across threads. The fault strikes the leaf that holds pass 12345.
TEST(LeafFaultTest, OneFailingLeafGivesTheExactEnginesLimbs) {
  const Sizes sizes = SizesOf(20000);
  const testing::EngineResult exact = testing::RunExact(sizes.TopLimb, sizes.Terms);
  for (const FaultRow& row : {FaultRow{Fault::Exception, 1}, FaultRow{Fault::Exception, kAllThreads},
                              FaultRow{Fault::FailedCheck, 1}, FaultRow{Fault::FailedCheck, kAllThreads}}) {
    std::atomic<int> struck{0};
    Probe probe;
    probe.residueLeaf = [&](std::int64_t lo, std::int64_t hi) {
      if (lo > 12345 || hi <= 12345) return;
      ++struck;
      if (row.fault == Fault::Exception) throw std::runtime_error("leaf");
      Check(false, "leaf");
    };
    const testing::ScopedProbe probed(probe);
    const testing::EngineResult outcome = testing::RunEngines(sizes.TopLimb, sizes.Terms, row.threads);
    EXPECT_EQ(struck.load(), 1) << Describe(row);
    EXPECT_TRUE(outcome.exactFallback) << Describe(row);
    EXPECT_EQ(testing::FirstDifference(outcome.limbs, exact.limbs), "") << Describe(row);
    EXPECT_EQ(outcome.passes, exact.passes) << Describe(row);
    EXPECT_EQ(outcome.lastTerm, exact.lastTerm) << Describe(row);
  }
}

// The engines' front and the exact engine give the same limbs on 1, 2 and
// all hardware threads, at counts large enough for their work to be split.
TEST(ThreadCountTest, LimbsDoNotDependOnTheNumberOfThreads) {
  std::mt19937 random(testing::TestSeed());
  std::uniform_int_distribution<std::int32_t> count(8001, 40000);
  for (int i = 0; i < 3; ++i) {
    const std::int32_t digits = count(random);
    const Sizes sizes = SizesOf(digits);
    const testing::EngineResult want = testing::RunEngines(sizes.TopLimb, sizes.Terms, 1);
    EXPECT_FALSE(want.exactFallback) << digits;
    for (int threads : {1, 2, kAllThreads}) {
      const testing::EngineResult got = testing::RunEngines(sizes.TopLimb, sizes.Terms, threads);
      EXPECT_EQ(testing::FirstDifference(got.limbs, want.limbs), "") << digits << ", " << threads;
      EXPECT_EQ(got.passes, want.passes) << digits << ", " << threads;
      EXPECT_EQ(testing::FirstDifference(testing::RunExact(sizes.TopLimb, sizes.Terms, threads).limbs, want.limbs), "")
          << digits << ", exact engine, " << threads;
    }
  }
}

// GMP's allocations go through the engine's functions; these make every
// large one after the first `spared` ask them for more memory than there is.
std::atomic<long> sparedLargeAllocations{-1};  // negative: none starved
void* (*engineAllocate)(std::size_t) = nullptr;
void* (*engineReallocate)(void*, std::size_t, std::size_t) = nullptr;
void (*engineRelease)(void*, std::size_t) = nullptr;

constexpr std::size_t kUnobtainable = static_cast<std::size_t>(-1) / 2;

std::size_t Starved(std::size_t size) {
  return testing::RefusedLarge(sparedLargeAllocations, size) ? kUnobtainable : size;
}
void* StarvingAllocate(std::size_t size) { return engineAllocate(Starved(size)); }
void* StarvingReallocate(void* old, std::size_t oldSize, std::size_t size) {
  return engineReallocate(old, oldSize, Starved(size));
}

void StarveGmp(long spared) {
  InstallBignumMemoryHandler();
  mp_get_memory_functions(&engineAllocate, &engineReallocate, &engineRelease);
  mp_set_memory_functions(StarvingAllocate, StarvingReallocate, engineRelease);
  sparedLargeAllocations = spared;
}

// Memory runs out at once, before the work is split, or once it runs on
// every thread (GMP makes about 700 large allocations in an evaluation of
// 131051 digits); one report ends the run.
TEST(OutOfMemoryDeathTest, GmpAllocationFailingOnEveryThreadReportsOnce) {
  const Sizes sizes = SizesOf(131051);
  for (const auto& [threads, spared] : {std::pair{1, 0L}, std::pair{kAllThreads, 0L}, std::pair{kAllThreads, 100L},
                                        std::pair{kAllThreads, 450L}}) {
    SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(spared) + " large allocations spared");
    // Copied into the closure: a lambda naming a structured binding is
    // refused by compilers before clang 16.
    testing::ExpectReport(
        [&, threads = threads, spared = spared] {
          StarveGmp(spared);
          testing::RunEngines(sizes.TopLimb, sizes.Terms, threads);
        },
        kOutOfMemoryReport);
  }
}

// std::bad_alloc from a leaf on a worker thread is out of memory too, not a
// failed check: it reports instead of asking the exact engine.
TEST(OutOfMemoryDeathTest, BadAllocInALeafReports) {
  const Sizes sizes = SizesOf(20000);
  for (int threads : {1, kAllThreads}) {
    testing::ExpectReport(
        [&] {
          Probe probe;
          probe.residueLeaf = [](std::int64_t lo, std::int64_t hi) {
            if (lo <= 12345 && 12345 < hi) throw std::bad_alloc();
          };
          const testing::ScopedProbe probed(probe);
          testing::RunEngines(sizes.TopLimb, sizes.Terms, threads);
        },
        kOutOfMemoryReport);
  }
}

// std::bad_alloc from new, wherever the evaluation stands: before the work
// is split, in pi's branch while the residue tree's runs, in a leaf. The
// work beside the throw is cancelled and must stop, not go on with the
// values it never computed; one report ends the run. (An evaluation of
// 131051 digits makes about a hundred large allocations by new.)
TEST(OutOfMemoryDeathTest, BadAllocAnywhereOnAnyThreadReportsOnce) {
  const Sizes sizes = SizesOf(131051);
  for (long spared = 0; spared < 90; spared += 6) {
    SCOPED_TRACE(std::to_string(spared) + " large allocations spared");
    testing::ExpectReport(
        [&] {
          LimbArray sum(sizes.TopLimb);  // the main sequence's, had before the evaluation
          testing::FailLargeNewAfter(spared);
          Evaluate(sizes.Terms, sum, kAllThreads);
        },
        kOutOfMemoryReport);
  }
}

// What a moved-from integer is left as: a value that can be assigned to and
// used again, in a variable or in a container.
TEST(BigIntegerTest, MovedFromValueAssignedToAgainBehaves) {
  const mpz_class big("123456789012345678901234567890123456789");
  mpz_class a = big;
  mpz_class b = std::move(a);
  a = b;  // copy into the moved-from value
  a += 1;
  EXPECT_EQ(a, big + 1);
  EXPECT_EQ(b, big);
  mpz_class c;
  c = std::move(b);
  b = c * 2;  // assigned again after a move
  EXPECT_EQ(b, big * 2);
  std::vector<mpz_class> values(4, big);
  values.erase(values.begin() + 1);  // shifts by moves
  values.push_back(std::move(values.front()));
  values.front() = 7;
  EXPECT_EQ(values.front(), 7);
  EXPECT_EQ(values.back(), big);
}

}  // namespace
}  // namespace tarnovik::engine
