#pragma once
// Conversion of the entry line into the digit count.

#include <cstdint>
#include <string_view>

namespace tarnovik {

struct DigitCountParse {
  enum class Outcome : std::uint8_t {
    Value,         // value holds the count
    ValueFailure,  // message says why the number cannot be taken
    Refused,       // characters are left over behind the number
  };
  Outcome outcome = Outcome::Value;
  std::int32_t value = 0;
  std::string_view message;  // code page 437; for ValueFailure only
};

// A decimal number (sign, digits, one point, exponent E or D; blanks inside
// ignored), or &H / &O / & with hexadecimal or octal digits, then an optional
// type mark % & ! #, then nothing but blanks.
DigitCountParse ParseDigitCount(std::string_view line);

}  // namespace tarnovik
