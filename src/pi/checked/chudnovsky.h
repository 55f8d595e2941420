#pragma once

#include <cstdint>

#include "pi/common/big_integer.h"
#include "pi/parallel/thread_budget.h"

namespace tarnovik {

// N * pi/4 * 2^64 for N = B^(top-1), rounded to an integer within 2 of the
// true value (the derivation of the bound is with the definition).
BigInteger QuarterPiTimesPowerOfBase(std::int32_t top, ThreadBudget* budget);

}  // namespace tarnovik
