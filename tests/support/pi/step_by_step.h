#pragma once
// The step-by-step evaluation, the definition of the result, as the tests
// run it: sized, allocated and evaluated for a digit count, with the loop's
// working values as its last pass left them.

#include <cstdint>
#include <vector>

#include "pi/definition/series.h"
#include "pi/definition/state.h"

namespace tarnovik::testing {

struct StepByStepState : PiState, StepByStepEnd {};

StepByStepState EvaluateStepByStep(std::int32_t digits);

// Limbs 1 to TopLimb.
std::vector<std::int16_t> SumLimbs(const LimbArray& sum);
inline std::vector<std::int16_t> SumLimbs(const PiState& state) { return SumLimbs(state.Sum); }

}  // namespace tarnovik::testing
