#include "support/pi/step_by_step.h"

#include "pi/definition/series.h"
#include "pi/definition/sizing.h"

namespace tarnovik::testing {

PiState EvaluateStepByStep(std::int32_t digits) {
  PiState state;
  state.Digits = digits;
  SizeAndAllocate(state);
  EvaluateSeriesStepByStep(state);
  return state;
}

std::vector<std::int16_t> SumLimbs(const PiState& state) {
  return {state.Sum.Limbs().begin() + 1, state.Sum.Limbs().end()};
}

}  // namespace tarnovik::testing
