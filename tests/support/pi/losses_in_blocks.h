#pragma once
// The Euler losses from every residue fraction, the passes before J in
// blocks side by side: each block from every loss it can start with, which
// the carry of the pass before it decides. The result does not depend on
// the blocks; with one block of all passes it is the one run through them
// that the tree's parts are checked against.

#include <cstdint>

#include "pi/engines/checked/losses.h"
#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::testing {

engine::checked::EulerLosses LossesInBlocks(const engine::SeriesShape& shape,
                                            const engine::checked::ResidueFractions& fractions,
                                            const engine::PassScan& scan, engine::Workers& workers,
                                            std::int64_t blockPasses);

}  // namespace tarnovik::testing
