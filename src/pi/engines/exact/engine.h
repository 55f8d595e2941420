#pragma once
// The exact engine: the series as integer arithmetic on GMP, every step an
// exact operation, so its result is right by construction. It answers every
// count the checked engine gives up on.

#include <cstdint>

#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::engine {

struct ExactOptions {
  int threads = 1;
  // Relative margin of the pass scan; wider margins make it ask for exact
  // values more often (a hook for tests of that path).
  double scanMargin = 0;  // 0: the default
};

// top from 2 to 32767, terms as the sizing gives them.
SeriesOutcome EvaluateExact(std::int32_t top, std::int32_t terms, const ExactOptions& options = {});

}  // namespace tarnovik::engine
