#pragma once

#include <gmpxx.h>

#include <cstdint>

#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine::checked {

// N * pi/4 * 2^64 for N = B^(top-1), rounded to an integer within 2 of the
// true value (the derivation of the bound is with the definition).
mpz_class QuarterPiTimesPowerOfBase(std::int32_t top, Workers& workers);

}  // namespace tarnovik::engine::checked
