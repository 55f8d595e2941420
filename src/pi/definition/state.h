#pragma once
// The values the main sequence owns and the evaluation works on. They live
// from their first assignment to the end of the run.

#include <cstdint>

#include "bignum/limb_array.h"

namespace tarnovik {

struct PiState {
  std::int32_t Digits = 0;   // the digit count as typed
  std::int16_t TopLimb = 0;  // highest limb index of Sum and Term
  std::int32_t Terms = 0;    // series terms summed one by one, the leading 1 included
  LimbArray Sum;             // the running sum; pi at the end
  LimbArray Term;            // the current term

  // The evaluation's working values, left as the last pass set them.
  std::int32_t Divisor = 0;
  std::int32_t Sign = 0;
  std::int32_t Step = 0;
  std::int32_t StartLimb = 0;
};

}  // namespace tarnovik
