#pragma once
// The engines against the step-by-step evaluation: the same limbs, pass
// count and final working values, or a readable account of the first
// difference.

#include <cstdint>
#include <string>
#include <vector>

#include "pi/engines/support/series/series_shape.h"
#include "pi/definition/state.h"

namespace tarnovik::testing {

// The first limb where two limb lists differ, "" when none does.
std::string FirstDifference(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want);

// got against the state the step-by-step evaluation left.
void ExpectSameOutcome(const engine::SeriesOutcome& got, const PiState& want, const std::string& what);

// The exact engine, and the engines' front on one thread and on four.
void ExpectEnginesMatch(std::int32_t digits);

// howMany random counts from low to high, the seed from TestSeed.
void ExpectRandomCountsMatch(int howMany, std::int32_t low, std::int32_t high);

}  // namespace tarnovik::testing
