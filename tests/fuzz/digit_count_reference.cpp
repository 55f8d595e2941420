/*
 * Turns one line into a value, a failure with its message, or a refusal, by one of two paths.
 * ParseDigitCount picks Radix when the first nonblank character is "&", otherwise Decimal. Both
 * read sign, digits and type mark from left to right, note whether anything is left over, and then
 * check ranges. Failures are returned before Accept looks at the leftovers, so a number that is
 * too large fails even with junk behind it.
 */
#include "fuzz/digit_count_reference.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "support/texts/cp437_texts.h"
#include "support/texts/expected_texts.h"

namespace tarnovik::reference {
namespace {

using Outcome = DigitCountParse::Outcome;

// The value failures' messages in code page 437, as the parser gives them.
const std::string kOverflow = testing::Cp437(testing::expected::overflow);
const std::string kTypeMismatch = testing::Cp437(testing::expected::typeMismatch);

bool Digit(char c) { return c >= '0' && c <= '9'; }
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool Mark(char c) { return c == '%' || c == '&' || c == '!' || c == '#'; }
bool In16(std::int64_t v) { return v >= -32768 && v <= 32767; }
bool In32(std::int64_t v) { return v >= -2147483648LL && v <= 2147483647LL; }

DigitCountParse Fail(std::string_view message) { return {Outcome::ValueFailure, 0, message}; }

// The value, unless something is left over behind the number.
DigitCountParse Accept(std::int64_t value, bool leftOver) {
  if (leftOver) return {Outcome::Refused, 0, {}};
  return {Outcome::Value, static_cast<std::int32_t>(value), {}};
}

// Nearest integer, a tie to the even one; false when it leaves 32 bits.
bool RoundHalfEven(double d, std::int64_t& out) {
  // Must precede the cast, which is undefined for a double outside 64 bits. Written as a negation
  // so that NaN fails too.
  if (!(std::fabs(d) < 4e9)) return false;
  const double below = std::floor(d);
  const double fraction = d - below;  // exact at this magnitude
  auto n = static_cast<std::int64_t>(below);
  // floor rounds down for negatives as well: -2.5 gives -3 and fraction 0.5, and the odd -3 steps
  // up to -2, while 2.5 stays at 2.
  if (fraction > 0.5 || (fraction == 0.5 && n % 2 != 0)) ++n;
  out = n;
  return In32(n);
}

// Blanks count only behind the number here: "&H1 0" is refused, where Decimal reads "1 0" as 10.
// Without any digits the value is 0.
DigitCountParse Radix(std::string_view s) {
  std::size_t i = 1;  // behind the "&"
  int base = 8;
  if (i < s.size() && Up(s[i]) == 'H') {
    base = 16;
    ++i;
  } else if (i < s.size() && Up(s[i]) == 'O') {
    ++i;
  }
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::uint64_t pattern = 0;
  bool tooLong = false;
  for (; i < s.size(); ++i) {
    const char c = Up(s[i]);
    // 99 is above both bases, so any other character ends the digits, as 8 does in octal.
    int d = Digit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    if (d >= base) break;
    pattern = pattern * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // The reset keeps pattern from wrapping however many digits follow; tooLong remembers the
    // overflow.
    if (pattern > 0xFFFFFFFFu) {
      tooLong = true;
      pattern = 0;
    }
  }
  char mark = 0;
  if (i < s.size() && Mark(s[i])) mark = s[i++];
  while (i < s.size() && s[i] == ' ') ++i;
  const bool leftOver = i < s.size();

  if (tooLong) return Fail(kOverflow);
  auto v = static_cast<std::int64_t>(pattern);
  // Up to 16 bits the pattern is a signed 16-bit number unless "&" marks it as long: &HFFFF is -1,
  // &HFFFF& is 65535.
  if (pattern <= 0xFFFF && mark != '&') {
    if (v >= 0x8000) v -= 0x10000;
  } else if (v >= 0x80000000LL) {
    v -= 0x100000000LL;
  }
  if (negative) v = -v;
  // Negation can leave the range: &H-80000000 becomes 2147483648.
  if (!In32(v)) return Fail(kOverflow);
  if (mark == '%' && !In16(v)) return Fail(kTypeMismatch);
  return Accept(v, leftOver);
}

DigitCountParse Decimal(std::string_view line) {
  std::string s;
  for (char c : line)
    if (c != ' ') s += c;

  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::string mantissa;
  bool point = false;
  int digits = 0;
  for (; i < s.size(); ++i) {
    if (Digit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    mantissa += s[i];
  }
  bool exponent = false, negativeExponent = false;
  std::string exponentDigits;
  if (i < s.size() && (Up(s[i]) == 'E' || Up(s[i]) == 'D')) {
    exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negativeExponent = s[i++] == '-';
    while (i < s.size() && Digit(s[i])) exponentDigits += s[i++];
  }
  char mark = 0;
  if (i < s.size() && Mark(s[i])) mark = s[i++];
  const bool leftOver = i < s.size();

  const bool integer = !point && !exponent;
  if ((mark == '%' || mark == '&') && !integer) return Fail(kTypeMismatch);

  if (integer) {
    std::size_t first = mantissa.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "" : mantissa.substr(first);
    // Twelve digits fit 64 bits, so stoll cannot throw. Longer numbers exceed 32 bits anyway, so
    // the message is the same as below. Leading zeros do not count.
    if (significant.size() > 12) {
      if (mark == '%' || mark == '&') return Fail(kTypeMismatch);
      return Fail(kOverflow);
    }
    std::int64_t v = significant.empty() ? 0 : std::stoll(significant);
    if (negative) v = -v;
    if (mark == '%' && !In16(v)) return Fail(kTypeMismatch);
    if (mark == '&' && !In32(v)) return Fail(kTypeMismatch);
    if (!In32(v)) return Fail(kOverflow);
    return Accept(v, leftOver);
  }

  // A lone "." or "E5" is 0; from_chars would find no number in it.
  if (digits == 0) return Accept(0, leftOver);
  std::string text = mantissa;
  // Always written with "e", since from_chars knows no "D". A bare "1E" is read as 1.
  if (!exponentDigits.empty()) text += std::string(negativeExponent ? "e-" : "e") + exponentDigits;
  double d = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (end != text.data() + text.size() && error == std::errc()) std::abort();  // unread text: a bug here
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: which one is the decimal order.
    const std::string whole = mantissa.substr(0, mantissa.find('.'));
    const std::string all = whole + (point ? mantissa.substr(mantissa.find('.') + 1) : "");
    const std::size_t lead = all.find_first_not_of('0');
    // Places of the first nonzero digit before the point: 1E400 gives 1 + 400, an overflow;
    // 0.001E-400 gives -2 - 400, which becomes 0.
    std::int64_t order = static_cast<std::int64_t>(whole.size()) - static_cast<std::int64_t>(lead);
    std::int64_t e = 0;
    // The cap keeps a long exponent from overflowing e.
    for (char c : exponentDigits) e = std::min<std::int64_t>(e * 10 + (c - '0'), 1'000'000'000);
    order += negativeExponent ? -e : e;
    if (order > 0) return Fail(kOverflow);
    d = 0;
  }
  if (negative) d = -d;
  std::int64_t v = 0;
  if (!RoundHalfEven(d, v)) return Fail(kOverflow);
  return Accept(v, leftOver);
}

}  // namespace

DigitCountParse ParseDigitCount(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && line[first] == ' ') ++first;
  if (first < line.size() && line[first] == '&') return Radix(line.substr(first));
  return Decimal(line);
}

}  // namespace tarnovik::reference
