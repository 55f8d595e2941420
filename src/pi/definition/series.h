#pragma once

#include <cstdint>

#include "pi/definition/state.h"

namespace tarnovik {

// The step-by-step loop's working values as its last pass leaves them.
struct StepByStepEnd {
  std::int32_t Divisor = 0;
  std::int32_t Sign = 0;
  std::int32_t Step = 0;
  std::int32_t StartLimb = 0;
};

// The definition of the result: the Leibniz series summed term by term for
// Terms terms, its tail by Euler's transformation, times 4, every step one
// of the four limb operations. Its time grows with the square of the digit
// count. Leaves pi in Sum (limb 1 is 3, limbs 2 to TopLimb the fraction).
StepByStepEnd EvaluateSeriesStepByStep(PiState& state);

// What the main sequence calls: the same limbs of Sum as
// EvaluateSeriesStepByStep, from the engines. Term is left as it is.
void EvaluateSeries(PiState& state);

}  // namespace tarnovik
