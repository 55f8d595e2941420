#pragma once
// From the integer Sum back to the limbs the step-by-step evaluation leaves.

#include <gmpxx.h>

#include <cstdint>
#include <vector>

#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine {

// Limbs 1 to top of 4 * sum, that is the base-10000 digits of
// (4 * sum) mod B^top, most significant first, as the final MultiplyLong
// leaves them (the carry out of limb 1 dropped). Large values are converted
// by halves on the workers' threads.
std::vector<std::int16_t> LimbsOfFourTimes(const mpz_class& sum, std::int32_t top, Workers& workers);

// limbs + addend, modulo B^top as LimbsOfFourTimes leaves them: a carry or
// borrow out of limb 1 is dropped. For a small addend, whose carries seldom
// go beyond the last limbs.
void AddToLimbs(std::vector<std::int16_t>& limbs, std::int64_t addend);

// What an engine hands back once it has Sum, or the limbs of 4 * Sum, and
// the Euler loop's pass count and last term.
SeriesOutcome OutcomeOf(const mpz_class& sum, const SeriesShape& shape, std::int64_t passes,
                        std::uint64_t lastTerm, Workers& workers);
SeriesOutcome OutcomeOf(std::vector<std::int16_t> limbs, const SeriesShape& shape, std::int64_t passes,
                        std::uint64_t lastTerm);

}  // namespace tarnovik::engine
