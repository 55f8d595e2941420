#include "pi/definition/series.h"

#include "pi/engines/front/evaluate.h"

namespace tarnovik {

void EvaluateSeries(PiState& state) {
  const engine::Outcome outcome = engine::Evaluate(state.TopLimb, state.Terms);
  const engine::SeriesOutcome& result = outcome.series;
  const std::int32_t top = state.TopLimb;

  state.Sum[0] = 0;
  for (std::int32_t j = 1; j <= top; ++j) state.Sum[j] = result.limbs[static_cast<std::size_t>(j - 1)];

  // The loop's final state: Term keeps only its last term in limb top, every
  // other limb 0; StartLimb has reached top.
  for (std::int32_t j = 0; j <= top; ++j) state.Term[j] = 0;
  state.Term[top] = static_cast<Limb>(result.lastTerm);
  state.Divisor = static_cast<std::int32_t>(result.lastDivisor);
  state.Sign = result.sign;
  state.Step = static_cast<std::int32_t>(result.passes + 1);
  state.StartLimb = top;
}

}  // namespace tarnovik
