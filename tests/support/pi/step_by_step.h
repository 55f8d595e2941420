#pragma once
// The step-by-step evaluation, the definition of the result, as the tests
// run it: sized, allocated and evaluated for a digit count.

#include <cstdint>
#include <vector>

#include "pi/definition/state.h"

namespace tarnovik::testing {

PiState EvaluateStepByStep(std::int32_t digits);

// Limbs 1 to TopLimb of Sum.
std::vector<std::int16_t> SumLimbs(const PiState& state);

}  // namespace tarnovik::testing
