#pragma once
// The conversion table of the digit count: every line with what the entry
// makes of it. The parser's tests take it whole; the entry's and the whole
// program's tests type its lines and check the messages and the listing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/digit_count.h"
#include "support/texts/expected_texts.h"

namespace tarnovik::testing {

struct ConversionCase {
  const char* line;
  DigitCountParse::Outcome outcome;
  std::int32_t value;   // for Value
  std::string_view message;  // the value failure's message, UTF-8 as written out
};

inline const std::vector<ConversionCase>& ConversionTable() {
  using Outcome = DigitCountParse::Outcome;
  const auto V = [](const char* line, std::int32_t value) {
    return ConversionCase{line, Outcome::Value, value, ""};
  };
  const auto Overflow = [](const char* line) {
    return ConversionCase{line, Outcome::ValueFailure, 0, expected::overflow};
  };
  const auto Mismatch = [](const char* line) {
    return ConversionCase{line, Outcome::ValueFailure, 0, expected::typeMismatch};
  };
  const auto Refused = [](const char* line) { return ConversionCase{line, Outcome::Refused, 0, ""}; };
  static const std::vector<ConversionCase> table = {
      // Empty and blank lines, numbers without digits.
      V("", 0), V("   ", 0), V("+", 0), V("-", 0), V(".", 0), V("-.", 0), V("E5", 0), V("%", 0),
      // Integers, with sign, leading zeros, blanks and the type marks.
      V("100", 100), V("+100", 100), V("0100", 100), V("  100  ", 100), V(" 100 ", 100), V("100%", 100),
      V("100&", 100), V("100!", 100), V("100#", 100), V("100 %", 100), V("-0", 0),
      V("1 000", 1000), V("- 5", -5), V("1 2 3", 123),
      // Reals, rounded to the nearest integer, ties to even.
      V("1e3", 1000), V("1.5e3", 1500), V("15e-1", 2), V("1D2", 100), V("1d+2", 100), V("1e", 1),
      V("1e+", 1), V("1.5", 2), V("2.5", 2), V("3.5", 4), V("-1.5", -2), V("-2.5", -2), V("0.5", 0),
      V("5.", 5), V(".5", 0), V("1.5!", 2), V("2.5#", 2), V("0.0000001e7", 1), V("1e-400", 0),
      V("1 . 5 e 3", 1500),
      // The 32-bit limits.
      V("2147483647", 2147483647), V("-2147483648", -2147483647 - 1), V("2147483647.4", 2147483647),
      V("-2147483648.5", -2147483647 - 1), V("00000000000000002147483647", 2147483647),
      Overflow("2147483648"), Overflow("1e10"), Overflow("2147483647.5"), Overflow("-2147483649"),
      Overflow("-2147483648.6"), Overflow("99999999999"), Overflow("1e400"), Overflow("-1e400"),
      Overflow("2147483648!"), Overflow("1e99999999999999999999"),
      // Type marks that the number does not meet, found before any rounding.
      Mismatch("40000%"), Mismatch("1.5%"), Mismatch("3000000000&"), Mismatch("1e10%"),
      Mismatch("1e2%"), Mismatch("-32769%"), Mismatch("99999999999%"), Mismatch("1.5&"),
      V("32767%", 32767), V("-32768%", -32768), V("2147483647&", 2147483647),
      // Hexadecimal and octal forms.
      V("&H10", 16), V("&h10", 16), V("&O17", 15), V("&o17", 15), V("&17", 15), V("&HFFFF", -1),
      V("&HFFFF&", 65535), V("&H8000", -32768), V("&H10000", 65536), V("&HFFFFFFFF", -1),
      V("&H7FFFFFFF", 2147483647), V("&O37777777777", -1), V("&H000000000010", 16), V("&H", 0),
      V("&", 0), V("&O", 0), V("&H-10", -16), V("&H+10", 16), V("  &H10  ", 16), V("&HFFFF%", -1),
      Mismatch("&H10000%"), Overflow("&H100000000"), Overflow("&O40000000000"),
      Overflow("&HFFFFFFFFFFFFFFFFFFFF"), Overflow("&H-80000000"),
      // Characters left over.
      Refused("1,5"), Refused("5,6"), Refused("abc"), Refused("12abc"), Refused("1.2.3"),
      Refused("&H1G"), Refused("&O8"), Refused("&H 10"), Refused("100%%"), Refused("1e3e3"),
      Refused("+-1"), Refused("x"), Refused("100&H10"),
      // A value failure is found before characters left over.
      Overflow("1e10 abc"), Mismatch("40000% x"), Overflow("&H100000000x"),
  };
  return table;
}

// A name for a line that a test's name can hold: letters and digits kept,
// every other character spelled out.
inline std::string LineName(const std::string& line) {
  if (line.empty()) return "empty";
  std::string name;
  for (const char c : line) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      name += c;
      continue;
    }
    switch (c) {
      case ' ': name += "_"; break;
      case '+': name += "Plus"; break;
      case '-': name += "Minus"; break;
      case '.': name += "Dot"; break;
      case ',': name += "Comma"; break;
      case '%': name += "Percent"; break;
      case '&': name += "Amp"; break;
      case '!': name += "Bang"; break;
      case '#': name += "Hash"; break;
      default: name += "X"; break;
    }
  }
  return name;
}

}  // namespace tarnovik::testing
