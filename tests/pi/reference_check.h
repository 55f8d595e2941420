#pragma once

#include <gtest/gtest.h>

#include "pi_test_support.h"
#include "reference_evaluation.h"

namespace tarnovik {

// The step-by-step limbs, pass count and last divisor equal the exact ones.
inline void ExpectSameAsReference(std::int32_t digits) {
  const PiState state = EvaluateStepByStep(digits);
  const auto reference = testing_reference::EvaluateExactly(state.TopLimb, state.Terms);
  ASSERT_EQ(SumLimbs(state), reference.limbs) << "digits " << digits;
  ASSERT_EQ(state.Step - 1, reference.passes) << "digits " << digits;
  ASSERT_EQ(state.Divisor, reference.lastDivisor) << "digits " << digits;
}

}  // namespace tarnovik
