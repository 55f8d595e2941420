#include "dialogue/result.h"

#include <algorithm>

#include "dialogue/texts.h"
#include "dialogue/time_stamp.h"

namespace tarnovik {

std::string FormatGroup(std::int16_t value) {
  // The number as BASIC writes it: a sign place (blank or "-"), then the
  // digits; its last characters behind a prefix of blank and zeros.
  const std::string number = (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
  std::string_view prefix;
  std::size_t kept;
  if (value > 999) {
    prefix = " ", kept = 4;
  } else if (value >= 100) {
    prefix = " 0", kept = 3;
  } else if (value >= 10) {
    prefix = " 00", kept = 2;
  } else {
    prefix = " 000", kept = 1;
  }
  return std::string(prefix) + number.substr(number.size() - kept);
}

void PrintResult(Console& console, const LimbArray& Sum, std::int16_t TopLimb) {
  console.Print({}, true);
  console.Print(ResultHead, true);
  const std::int32_t lastListed = std::min<std::int32_t>(TopLimb - 2, Sum.Top());
  for (std::int32_t i = 2; i <= lastListed; ++i) {
    console.Print(FormatGroup(Sum[i]), false);
    if ((i - 1) % GroupsPerLine == 0) console.Print({}, true);
  }
  console.Print({}, true);
  console.Print({}, true);
  console.Print(TimeStamp(console), true);
}

}  // namespace tarnovik
