#pragma once
// The exact engine: the series as integer arithmetic on GMP, every step an
// exact operation, so its result is right by construction. It answers every
// count the checked engine gives up on.

#include <cstdint>

#include "bignum/limb_array.h"
#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::engine::exact {

// Limbs 1 to top of sum (top = sum.Top(), 2 to 32767) become those of 4 *
// Sum for terms as the sizing gives them; threads: how many may work at
// once.
LoopEnd EvaluateExact(std::int32_t terms, LimbArray& sum, int threads = 1);

}  // namespace tarnovik::engine::exact
