#pragma once
// From the integer Sum back to the limbs the step-by-step evaluation leaves.

#include <gmpxx.h>

#include <cstdint>

#include "bignum/limb_array.h"
#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine {

// Limbs 1 to top of out (top = out.Top()) become those of 4 * sum, that is
// the base-10000 digits of (4 * sum) mod B^top, most significant first, as
// the final MultiplyLong leaves them (the carry out of limb 1 dropped).
// Large values are converted by halves on the workers' threads.
void LimbsOfFourTimes(const mpz_class& sum, LimbArray& out, Workers& workers);

// Limbs 1 to top plus addend, modulo B^top as LimbsOfFourTimes leaves them:
// a carry or borrow out of limb 1 is dropped. For a small addend, whose
// carries seldom go beyond the last limbs.
void AddToLimbs(LimbArray& limbs, std::int64_t addend);

}  // namespace tarnovik::engine
