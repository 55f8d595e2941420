#pragma once
// The Euler phase's losses e_i = y_i - T_i, recovered from the residue
// fractions, their sum up to K, and the pass count with the last passes,
// which run exactly from T_J.

#include <cstdint>

#include "pi/engines/checked/residue_tree.h"
#include "pi/engines/checked/unit_losses.h"
#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/integers/word128.h"
#include "pi/engines/support/passes/scan.h"
#include "pi/engines/support/passes/tail.h"

namespace tarnovik::engine::checked {

struct EulerLosses {
  Word128 lossSum = 0;   // sum e_i * 2^64, i <= K, within 8 (K+1)(K+5) units
  Word128 lastLoss = 0;  // e_K * 2^64, within 16 K + 2 units
  PassTail tail;
};

// The losses from those the residue tree kept for each of its parts
// (ResidueTreeWork::KeepLossesOnly), in the order of their passes.
EulerLosses JoinUnitLosses(const SeriesShape& shape, const ResidueFractions& fractions, const PassScan& scan);

// Adds e_J, given as loss, and the last passes, run exactly from T_J, to
// what the losses up to J have left in out.
void FinishLosses(const SeriesShape& shape, Word128 loss, Word128 lastTermTimes2To34, const PassScan& scan,
                  EulerLosses& out);

}  // namespace tarnovik::engine::checked
