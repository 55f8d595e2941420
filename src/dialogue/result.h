#pragma once
// The listing of the result: "pi=3.", the fraction in groups of four
// digits, fifteen to a line, and the end time stamp.

#include <cstdint>
#include <string>

#include "bignum/limb_array.h"
#include "console/model/console.h"

namespace tarnovik {

// A blank and the value's last digits, zero-padded: " 0512" for 512.
std::string FormatGroup(std::int16_t value);

// Lists limbs 2 to TopLimb - 2 of Sum (never beyond its last limb), then the
// end time stamp.
void PrintResult(Console& console, const LimbArray& Sum, std::int16_t TopLimb);

}  // namespace tarnovik
