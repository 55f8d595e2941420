#pragma once
// The evaluation redone as exact integer arithmetic on GMP, pass by pass,
// trusting none of the limb code: a check on the limbs that the step-by-step
// evaluation leaves.

#include <cstdint>
#include <vector>

namespace tarnovik::testing {

struct ExactReference {
  std::vector<std::int16_t> limbs;  // limbs 1 to top of 4 x Sum
  std::int32_t passes;              // passes of the Euler loop
  std::int32_t lastDivisor;
};

ExactReference EvaluateExactReference(std::int32_t top, std::int32_t terms);

// The step-by-step limbs, pass count and last divisor equal the exact ones.
void ExpectStepByStepMatchesReference(std::int32_t digits);

}  // namespace tarnovik::testing
