#pragma once
// A second reading of the digit-count conversion, kept deliberately plain so
// that it can be trusted on sight: the decimal form is read with every blank
// removed (blanks inside a number are ignored, and blanks after it change
// nothing but where the line ends), its real value comes from std::from_chars
// rather than strtod, and the rounding is worked out by hand.

#include <string_view>

#include "dialogue/digit_count.h"

namespace tarnovik::reference {

DigitCountParse ParseDigitCount(std::string_view line);

}  // namespace tarnovik::reference
