/*
 * Hands the given state on to the step-by-step evaluation.
 */
#include "pi/series.h"

namespace tarnovik {

void EvaluateSeries(PiState& state) { EvaluateSeriesStepByStep(state); }

}  // namespace tarnovik
