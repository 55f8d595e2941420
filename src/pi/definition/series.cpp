/*
 * Evaluates the series by handing the engines only Terms and Sum.
 */
#include "pi/definition/series.h"

#include "pi/engines/front/evaluate.h"

namespace tarnovik {

void EvaluateSeries(PiState& state) { engine::Evaluate(state.Terms, state.Sum); }

}  // namespace tarnovik
