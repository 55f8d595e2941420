#pragma once
// The exact engine: the series as integer arithmetic on GMP, every step an
// exact operation, so its result is right by construction.

#include <cstdint>

#include "pi/common/series_shape.h"

namespace tarnovik {

struct ExactEngineOptions {
  int threads = 1;
  // Relative margin of the pass scan; wider margins make it ask for exact
  // values more often (a hook for tests of that path).
  long double scanMargin = 0;  // 0: the default
};

SeriesOutcome EvaluateWithExactEngine(std::int32_t top, std::int32_t terms,
                                      const ExactEngineOptions& options = {});

}  // namespace tarnovik
