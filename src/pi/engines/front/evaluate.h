#pragma once
// The engines' front: the same limbs as EvaluateSeriesStepByStep, in time
// close to linear in the digit count. The checked engine answers; when any
// of its checks fails, on any thread, the exact engine answers instead.

#include <cstdint>

#include "bignum/limb_array.h"
#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::engine {

struct Outcome {
  LoopEnd loop;
  bool exactFallback = false;  // the exact engine answered
};

// Limbs 1 to TopLimb of sum (TopLimb = sum.Top()) become those of 4 * Sum
// for the series of `terms` terms. threads: how many may work at once; 0
// takes the machine's hardware threads. Memory that cannot be had ends the
// run with the out-of-memory report.
Outcome Evaluate(std::int32_t terms, LimbArray& sum, int threads = 0);

}  // namespace tarnovik::engine
