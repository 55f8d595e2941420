#pragma once
// Where the engines change method: leaf sizes of the trees, and the sizes
// below which work runs on the calling thread because handing it to another
// costs more than it saves. None of them changes a result.

#include <cstddef>
#include <cstdint>

namespace tarnovik::engine {

// Leaves of the product and remainder trees over the Euler passes, and of
// the direct phase's binary splitting.
inline constexpr std::int64_t kTreeLeafPasses = 32;
inline constexpr std::int64_t kDirectLeafTerms = 64;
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
// Euler passes whose losses one task recovers.
inline constexpr std::int64_t kLossBlockPasses = 4096;

// The most threads one evaluation uses. The trees' top levels are single
// products too large to split, during which the other threads have nothing
// to do, and oneTBB's idle workers spin (the more slots the arena has, the
// longer) before they sleep: from 8 to 15 threads the processor time at
// 131051 digits rose by a fifth and the wall time fell by under a tenth.
inline constexpr int kMaxWorkingThreads = 8;

// Tree nodes below these sizes build their halves one after the other.
inline constexpr std::int64_t kParallelPasses = 4096;       // Euler and residue trees
inline constexpr std::int64_t kParallelDirectTerms = 2048;  // direct phase splitting
inline constexpr std::int64_t kParallelSeriesTerms = 4096;  // Chudnovsky splitting
inline constexpr std::size_t kParallelConversionLimbs = 4096;  // conversion into base 10000
// Products whose shorter factor has this many limbs or more are split
// across threads.
inline constexpr std::size_t kParallelProductLimbs = 2000;
// The Euler chain builds the next tree beside its left half only for terms
// longer than this.
inline constexpr std::size_t kParallelChainBits = 20000;
// Below these sizes the two halves of an engine run one after the other.
inline constexpr std::int64_t kParallelExactDirectPasses = 10000;
inline constexpr std::int32_t kParallelCheckedTop = 2000;
inline constexpr std::size_t kParallelRootBits = 60000;  // Chudnovsky series beside its square root

}  // namespace tarnovik::engine
