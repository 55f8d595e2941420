#pragma once
// The Euler phase's losses e_i = y_i - T_i, recovered from the residue
// fractions, their sum up to K, and the pass count with the last passes,
// which run exactly from T_J.

#include <cstdint>

#include "pi/engines/checked/residue_tree.h"
#include "pi/engines/checked/unit_losses.h"
#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/integers/word128.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/engines/support/passes/scan.h"
#include "pi/engines/support/passes/tail.h"

namespace tarnovik::engine::checked {

struct EulerLosses {
  Word128 lossSum = 0;   // sum e_i * 2^64, i <= K, within 8 (K+1)(K+5) units
  Word128 lastLoss = 0;  // e_K * 2^64, within 16 K + 2 units
  PassTail tail;
};

// The passes before J run in blocks of blockPasses, side by side: each
// block from every loss it can start with, which the carry of the pass
// before it decides (corrections.h). The result does not depend on the
// blocks.
EulerLosses RecoverLosses(const SeriesShape& shape, const ResidueFractions& fractions, const PassScan& scan,
                          Workers& workers, std::int64_t blockPasses);

// The same from the losses the residue tree kept for each of its parts
// (ResidueTreeWork::KeepLossesOnly) instead of every fraction.
EulerLosses JoinUnitLosses(const SeriesShape& shape, const ResidueFractions& fractions, const PassScan& scan);

}  // namespace tarnovik::engine::checked
