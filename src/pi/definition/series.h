#pragma once

#include "pi/definition/state.h"

namespace tarnovik {

// The definition of the result: the Leibniz series summed term by term for
// Terms terms, its tail by Euler's transformation, times 4, every step one
// of the four limb operations. Its time grows with the square of the digit
// count. Leaves pi in Sum (limb 1 is 3, limbs 2 to TopLimb the fraction).
void EvaluateSeriesStepByStep(PiState& state);

// What the main sequence calls: the same limbs as EvaluateSeriesStepByStep.
void EvaluateSeries(PiState& state);

}  // namespace tarnovik
