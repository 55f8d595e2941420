/*
 * Sizes the state, then evaluates the series in it; the order matters, as the evaluation uses that
 * sizing. SumLimbs skips the unused index 0.
 */
#include "support/pi/step_by_step.h"

#include "pi/definition/sizing.h"

namespace tarnovik::testing {

StepByStepState EvaluateStepByStep(std::int32_t digits) {
  StepByStepState state;
  static_cast<PiState&>(state) = SizeAndAllocate(digits);
  static_cast<StepByStepEnd&>(state) = EvaluateSeriesStepByStep(state);
  return state;
}

std::vector<std::int16_t> SumLimbs(const LimbArray& sum) { return {sum.Limbs().begin() + 1, sum.Limbs().end()}; }

}  // namespace tarnovik::testing
