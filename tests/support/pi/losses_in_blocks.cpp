/*
 * Computes the Euler losses in two stages: the blocks of passes run in parallel, each for every
 * start it may have, then a serial walk picks the start that really occurs and adds up the chosen
 * sums. The last carry gives the final loss.
 */
#include "support/pi/losses_in_blocks.h"

#include <algorithm>
#include <vector>

#include "pi/engines/checked/corrections.h"
#include "pi/engines/checked/unit_losses.h"
#include "pi/engines/support/checks.h"

namespace tarnovik::testing {

using engine::Check;
using engine::checked::BlockRun;
using engine::checked::EulerLosses;

EulerLosses LossesInBlocks(const engine::SeriesShape& shape, const engine::checked::ResidueFractions& fractions,
                           const engine::PassScan& scan, engine::Workers& workers, std::int64_t blockPasses) {
  const std::int64_t j = scan.index;
  const std::uint64_t* f = fractions.fractions.get();
  // Rounded up: 10 passes in blocks of 4 make [0, 4), [4, 8) and [8, 10). blockPasses must be
  // positive; no passes make no blocks.
  const std::int64_t blocks = (j + blockPasses - 1) / blockPasses;
  std::vector<BlockRun> runs(static_cast<std::size_t>(blocks));
  workers.For(blocks, [&](std::int64_t b) {
    runs[static_cast<std::size_t>(b)] =
        engine::checked::RunBlock(shape, f, 0, b * blockPasses, std::min(j, (b + 1) * blockPasses));
  });
  EulerLosses out;
  // Each block from the start the block before it ends with.
  int start = 1, carry = 0;
  for (const BlockRun& run : runs) {
    Check(run.possible[start], "residue beyond its bound");
    out.lossSum += run.sum[start];
    carry = run.lastCarry[start];
    // Starts are indexed by carry plus 1, so the first block's carry of 0 is index 1.
    start = carry + 1;
  }
  // e_J * 2^64, within 16 J units.
  const engine::Word128 loss = j > 0 ? engine::checked::LossAfterPass(j - 1, f[j - 1], carry) : 0;
  engine::checked::FinishLosses(shape, loss, fractions.lastTermTimes2To34, scan, out);
  return out;
}

}  // namespace tarnovik::testing
