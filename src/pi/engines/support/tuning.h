#pragma once
// Where the engines change method: leaf sizes of the trees, and the sizes
// below which work runs on the calling thread because handing it to another
// costs more than it saves. None of them changes a result.

#include <cstddef>
#include <cstdint>

namespace tarnovik::engine {

// Leaves of the product tree over the Euler passes, and of the direct
// phase's binary splitting.
inline constexpr std::int64_t kTreeLeafPasses = 32;
inline constexpr std::int64_t kDirectLeafTerms = 64;
// Leaves of the residue tree: twice as long take as long and keep half as
// many nodes (about 2 MiB less at 131055 digits).
inline constexpr std::int64_t kResidueLeafPasses = 64;
// Residue tree nodes of at least this many passes have their lengths from
// log-gamma, which is tighter than the sums of their factors' lengths.
inline constexpr std::int64_t kTightPasses = 1024;
// Leaves of the Chudnovsky series' splitting.
inline constexpr std::int64_t kSeriesLeafTerms = 8;
// Base-10000 limbs converted by GMP at once; the rest is split in halves.
inline constexpr std::size_t kConversionLeafLimbs = 1024;

// The direct phase is cut into independent blocks of at least this many terms.
inline constexpr std::int64_t kDirectBlockTerms = 1024;
// Terms of rho summed by one task.
inline constexpr std::int64_t kRhoChunkTerms = 8192;

// The most threads one evaluation uses. The trees' top levels are single
// products too large to split, during which the other threads have nothing
// to do, and oneTBB's idle workers spin (the more slots the arena has, the
// longer) before they sleep: from 8 to 15 threads the processor time at
// 131051 digits rose by a fifth and the wall time fell by under a tenth.
inline constexpr int kMaxWorkingThreads = 8;

// Background work (Workers::SpawnBackground) waits for the rest only with
// at least this many threads: with fewer, the chain of steps it then
// delays matters more than the idle time it fills. At 131051 digits, with
// it, 8 threads took 0.95 of the time, 4 threads 1.06, 2 threads 1.03
// (whole processes, medians of 31 interleaved runs).
inline constexpr int kBackgroundThreads = 6;

// Tree nodes below these sizes build their halves one after the other.
inline constexpr std::int64_t kParallelPasses = 4096;       // Euler and residue trees
inline constexpr std::int64_t kParallelDirectTerms = 2048;  // direct phase splitting
inline constexpr std::int64_t kParallelSeriesTerms = 1024;  // Chudnovsky splitting (short: background work)
inline constexpr std::size_t kParallelConversionLimbs = 4096;  // conversion into base 10000
// Products whose shorter factor has this many limbs or more are split
// across threads.
inline constexpr std::size_t kParallelProductLimbs = 2000;
// The Euler chain builds the next tree beside its left half only for terms
// longer than this.
inline constexpr std::size_t kParallelChainBits = 20000;
// Below this many direct passes the exact engine's two phases run one
// after the other.
inline constexpr std::int64_t kParallelExactDirectPasses = 10000;
// The engines start threads only above this top limb: below it, starting
// them (about 0.9 ms: the probe of thread_probe.h, oneTBB's first arena,
// its threads) costs more than they save, and with fewer threads they save
// less. From `tarnovik_benchmark --threads-sweep --runs 21` (the checked
// engine with threads from any size against it on one thread, wall time):
// 2 threads no slower from 20000 digits on (0.84; 1.06 to 1.15 from 11000
// to 16000, where the second thread joins late), 4 from 8000 (0.92, 1.06
// at 7000), 8 from 7500 (1.01 at 7000, 0.90 at 8000).
inline constexpr std::int32_t ParallelTop(int threads) {
  return threads <= 2 ? 5000 : threads <= 4 ? 2000 : 1875;
}
inline constexpr std::size_t kParallelRootBits = 60000;  // Chudnovsky series beside its square root

}  // namespace tarnovik::engine
