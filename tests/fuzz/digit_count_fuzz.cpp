// ParseDigitCount against the plain second reading of the same rules: the
// same outcome for every line, the same value or the same message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/digit_count.h"
#include "fuzz/check.h"
#include "fuzz/digit_count_reference.h"
#include "support/escaped.h"

namespace {

// Hands each fuzz input to both parsers as one line, length taken from size so that zero bytes
// count as ordinary characters, and compares the two results. The input is registered with
// SetCurrentInput before either parser runs. Describe puts the results into words just when they
// disagree, with the message escaped.
std::string Describe(const tarnovik::DigitCountParse& p) {
  using Outcome = tarnovik::DigitCountParse::Outcome;
  switch (p.outcome) {
    case Outcome::Value: return "value " + std::to_string(p.value);
    case Outcome::ValueFailure: return "failure \"" + tarnovik::testing::Escaped(p.message) + "\"";
    case Outcome::Refused: return "refused";
  }
  return "?";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Outcome = tarnovik::DigitCountParse::Outcome;
  tarnovik::fuzz::SetCurrentInput(data, size);
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const tarnovik::DigitCountParse got = tarnovik::ParseDigitCount(line);
  const tarnovik::DigitCountParse want = tarnovik::reference::ParseDigitCount(line);
  // The outcomes must match first, so testing got alone is enough below. A refusal has neither
  // value nor message to compare.
  const bool same = got.outcome == want.outcome &&
                    (got.outcome != Outcome::Value || got.value == want.value) &&
                    (got.outcome != Outcome::ValueFailure || got.message == want.message);
  if (!same) tarnovik::fuzz::Fail("ParseDigitCount gives " + Describe(got) + ", the reference " + Describe(want));
  return 0;
}
