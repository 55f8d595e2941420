#pragma once
// The values the main sequence owns and the evaluation works on, from the
// sizing to the end of the run.

#include <cstdint>

#include "bignum/limb_array.h"

namespace tarnovik {

struct PiState {
  std::int16_t TopLimb = 0;  // highest limb index of Sum and Term
  std::int32_t Terms = 0;    // series terms summed one by one, the leading 1 included
  LimbArray Sum;             // the running sum; pi at the end
  LimbArray Term;            // the current term
};

}  // namespace tarnovik
