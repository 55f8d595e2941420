#pragma once
// The checked engine: Sum = N pi/4 - rho - sign * E (see corrections.h),
// with pi from the Chudnovsky series and the Euler residues from a scaled
// remainder tree. Two things in it rest on rounding: the residues and the
// final sum. Each carries a proven error bound and is checked against it:
// every value that must be an integer must lie within its bound of one.
// A check that fails (it should not) throws CheckFailure, on whichever
// thread it runs, and the engine gives no answer: its caller asks the exact
// engine.

#include <cstdint>

#include "bignum/limb_array.h"
#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::engine::checked {

// Limbs 1 to top of sum (top = sum.Top(), 2 to 32767) become those of 4 *
// Sum for terms as the sizing gives them; threads: how many may work at
// once. Throws CheckFailure when a check fails (sum then holds nothing of
// use).
LoopEnd EvaluateChecked(std::int32_t terms, LimbArray& sum, int threads = 1);

}  // namespace tarnovik::engine::checked
