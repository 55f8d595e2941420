#pragma once
// The engines' front: the same limbs as EvaluateSeriesStepByStep, in time
// close to linear in the digit count. The checked engine answers; when any
// of its checks fails, on any thread, the exact engine answers instead.

#include <cstdint>

#include "pi/engines/checked/engine.h"
#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::engine {

struct Options {
  // Threads that may work at once; 0 takes the machine's hardware threads.
  int threads = 0;
  // Test hooks of the checked engine, to reach the exact engine's answer.
  bool failChecks = false;
  LeafHook residueLeafHook;
};

struct Outcome {
  SeriesOutcome series;
  bool exactFallback = false;  // the exact engine answered
};

// Memory that cannot be had ends the run with the out-of-memory report.
Outcome Evaluate(std::int32_t top, std::int32_t terms, const Options& options = {});

}  // namespace tarnovik::engine
