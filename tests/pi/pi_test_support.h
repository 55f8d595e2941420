#pragma once

#include <vector>

#include "pi/series.h"
#include "pi/sizing.h"

namespace tarnovik {

// Sizes, allocates and evaluates the count step by step.
inline PiState EvaluateStepByStep(std::int32_t digits) {
  PiState state;
  state.Digits = digits;
  SizeAndAllocate(state);
  EvaluateSeriesStepByStep(state);
  return state;
}

// Limbs 1 to TopLimb of Sum.
inline std::vector<int> SumLimbs(const PiState& state) {
  return {state.Sum.Limbs().begin() + 1, state.Sum.Limbs().end()};
}

}  // namespace tarnovik
