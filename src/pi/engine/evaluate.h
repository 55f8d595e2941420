#pragma once
// The fast evaluation: the same limbs as EvaluateSeriesStepByStep, in time
// close to linear in the digit count.

#include <cstdint>

#include "pi/common/series_shape.h"

namespace tarnovik {

struct FastEngineOptions {
  // Threads that may work at once; 0 takes the machine's hardware threads.
  int threads = 0;
  // Test hook: makes the checked engine's proof fail, so that the exact
  // engine answers.
  bool failChecks = false;
};

struct FastOutcome {
  SeriesOutcome series;
  bool exactFallback = false;  // the exact engine answered
};

FastOutcome EvaluateFast(std::int32_t top, std::int32_t terms, const FastEngineOptions& options = {});

}  // namespace tarnovik
