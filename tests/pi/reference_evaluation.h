#pragma once
// The evaluation redone as exact integer arithmetic on GMP, trusting none of
// the limb code: a check on the limbs that the step-by-step evaluation leaves.

#include <cstdint>
#include <vector>

namespace tarnovik::testing_reference {

struct ReferenceResult {
  std::vector<int> limbs;  // limbs 1 to top of 4 x Sum
  std::int32_t passes;     // passes of the Euler loop
  std::int32_t lastDivisor;
};

ReferenceResult EvaluateExactly(std::int32_t top, std::int32_t terms);

}  // namespace tarnovik::testing_reference
