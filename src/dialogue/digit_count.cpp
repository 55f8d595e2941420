#include "dialogue/digit_count.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>  // strtod: the program never changes the C locale, so "." is the point
#include <limits>
#include <string>

#include "dialogue/texts.h"

namespace tarnovik {
namespace {

using Outcome = DigitCountParse::Outcome;

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kInt16Max = std::numeric_limits<std::int16_t>::max();

DigitCountParse Value(std::int64_t value) {
  return {Outcome::Value, static_cast<std::int32_t>(value), {}};
}
DigitCountParse Failure(std::string_view message) { return {Outcome::ValueFailure, 0, message}; }
DigitCountParse Refusal() { return {Outcome::Refused, 0, {}}; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Scanner {
 public:
  explicit Scanner(std::string_view line) : line_(line) {}
  bool AtEnd() const { return at_ >= line_.size(); }
  char Peek() const { return AtEnd() ? '\0' : line_[at_]; }
  void Advance() { ++at_; }
  bool Take(char wanted) {  // letters without regard to case
    if (AtEnd() || Upper(Peek()) != wanted) return false;
    Advance();
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && Peek() == ' ') Advance();
  }

 private:
  std::string_view line_;
  std::size_t at_ = 0;
};

// The type mark directly at the scanner, taken if there is one; '\0' if not.
char TakeMark(Scanner& in) {
  const char c = in.Peek();
  if (c == '%' || c == '&' || c == '!' || c == '#') {
    in.Advance();
    return c;
  }
  return '\0';
}

// The rest of the line must be blanks.
DigitCountParse Finish(Scanner& in, std::int64_t value) {
  in.SkipBlanks();
  return in.AtEnd() ? Value(value) : Refusal();
}

// "&H" hexadecimal, "&O" or "&" octal: a 32-bit pattern, read as a 16-bit
// number when it fits 16 bits unsigned and no "&" mark follows. No blanks
// inside.
DigitCountParse ParseRadixForm(Scanner& in) {
  in.Advance();  // the "&"
  int base = 8;
  if (in.Take('H'))
    base = 16;
  else
    in.Take('O');
  const bool negative = in.Peek() == '-';
  if (negative || in.Peek() == '+') in.Advance();

  std::uint64_t pattern = 0;
  bool tooLong = false;
  for (;;) {
    const char c = Upper(in.Peek());
    int digit;
    if (IsDigit(c))
      digit = c - '0';
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    if (digit >= base) break;
    in.Advance();
    pattern = pattern * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (pattern > 0xFFFFFFFFu) {
      tooLong = true;
      pattern = 0xFFFFFFFFu;  // keeps the product small; the value is lost anyway
    }
  }
  const char mark = TakeMark(in);
  if (tooLong) return Failure(kOverflowMessage);

  std::int64_t value = (pattern <= 0xFFFF && mark != '&')
                           ? static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern))
                           : static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
  if (negative) value = -value;
  if (value < kInt32Min || value > kInt32Max) return Failure(kOverflowMessage);
  if (mark == '%' && (value < kInt16Min || value > kInt16Max)) return Failure(kTypeMismatchMessage);
  return Finish(in, value);
}

DigitCountParse ParseDecimal(Scanner& in) {
  // Blanks inside the number are ignored: each step skips them first.
  in.SkipBlanks();
  const bool negative = in.Peek() == '-';
  if (negative || in.Peek() == '+') in.Advance();

  std::string mantissa;
  bool anyDigit = false, point = false;
  for (;;) {
    in.SkipBlanks();
    const char c = in.Peek();
    if (IsDigit(c)) {
      anyDigit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    mantissa += c;
    in.Advance();
  }

  bool exponent = false;
  std::string exponentDigits;
  bool negativeExponent = false;
  in.SkipBlanks();
  if (in.Take('E') || in.Take('D')) {
    exponent = true;
    in.SkipBlanks();
    negativeExponent = in.Peek() == '-';
    if (negativeExponent || in.Peek() == '+') in.Advance();
    for (;;) {
      in.SkipBlanks();
      if (!IsDigit(in.Peek())) break;
      exponentDigits += in.Peek();
      in.Advance();
    }
  }
  in.SkipBlanks();
  const char mark = TakeMark(in);

  // The type mark is checked before any rounding.
  const bool integerForm = !point && !exponent;
  if ((mark == '%' || mark == '&') && !integerForm) return Failure(kTypeMismatchMessage);

  if (integerForm) {
    std::int64_t magnitude = 0;  // stops growing once past every 32-bit value
    for (char c : mantissa) magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), 1ll << 40);
    const std::int64_t value = negative ? -magnitude : magnitude;
    const bool fits32 = value >= kInt32Min && value <= kInt32Max;
    if (mark == '%' && (value < kInt16Min || value > kInt16Max)) return Failure(kTypeMismatchMessage);
    if (mark == '&' && !fits32) return Failure(kTypeMismatchMessage);
    // An integer beyond 32 bits stays beyond them when taken as a real.
    if (!fits32) return Failure(kOverflowMessage);
    return Finish(in, value);
  }

  if (!anyDigit) return Finish(in, 0);
  std::string real = negative ? "-" : "";
  real += mantissa;
  if (!exponentDigits.empty()) real += (negativeExponent ? "e-" : "e") + exponentDigits;
  errno = 0;
  const double number = std::strtod(real.c_str(), nullptr);
  if (errno == ERANGE && std::fabs(number) > 1.0) return Failure(kOverflowMessage);
  const double rounded = std::nearbyint(number);  // ties to even
  if (rounded < static_cast<double>(kInt32Min) || rounded > static_cast<double>(kInt32Max))
    return Failure(kOverflowMessage);
  return Finish(in, static_cast<std::int64_t>(rounded));
}

}  // namespace

DigitCountParse ParseDigitCount(std::string_view line) {
  Scanner in(line);
  in.SkipBlanks();
  if (in.Peek() == '&') return ParseRadixForm(in);
  return ParseDecimal(in);
}

}  // namespace tarnovik
