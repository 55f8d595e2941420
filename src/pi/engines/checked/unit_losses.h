#pragma once
// The losses of a run of passes from the residue fractions of that run
// alone, so that the tree can take them as each of its parts is through
// and need not keep every fraction until the end.
//
// A pass's loss depends on the loss before it only through the carry of
// that pass (corrections.h), which is -1, 0 or 1. So passes (first, last)
// are run from each of the three losses that the carries of pass first
// can leave, side by side until their carries agree (mostly within a few
// passes), then the first of them alone.

#include <cstdint>

#include "pi/engines/support/integers/word128.h"
#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::engine::checked {

// Passes [first, last) from each of three starts: start s is the loss that
// carry s - 1 of pass first - 1 leaves (a run from pass 0 has the one start
// e_0 = 0, as s = 1).
struct BlockRun {
  bool possible[3] = {false, false, false};  // false once a check rules the start out
  Word128 sum[3] = {0, 0, 0};                // the losses e_first .. e_{last-1}
  int lastCarry[3] = {0, 0, 0};              // of pass last - 1; the start's own for an empty run
};

// fractions[i - offset] is pass i's residue fraction times 2^62 for every
// pass the run reads: first - 1 (when first > 0) to last - 1.
BlockRun RunBlock(const SeriesShape& shape, const std::uint64_t* fractions, std::int64_t offset, std::int64_t first,
                  std::int64_t last);

// The passes [lo, hi) of a part of the tree: pass lo itself waits for the
// loss before it (the part before), and its carry picks the start of the
// rest, passes lo + 1 to hi - 1; e_hi follows from the last fraction.
struct UnitLosses {
  std::int64_t lo = 0, hi = 0;   // hi > lo once run
  std::uint64_t firstFraction = 0, lastFraction = 0;  // of passes lo and hi - 1
  BlockRun run;                  // passes lo + 1 .. hi - 1
};

// fractions[k] is pass lo + k's.
UnitLosses RunUnit(const SeriesShape& shape, const std::uint64_t* fractions, std::int64_t lo, std::int64_t hi);

}  // namespace tarnovik::engine::checked
