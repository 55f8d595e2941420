#include <array>

#include "failure/site.h"

namespace tarnovik {
namespace {

// Messages in code page 437: 0x84 is ä, 0xE1 is ß. The overflow message,
// which the entry shows as well, is kOverflowMessage (site.h).
constexpr std::string_view kOutOfMemory = "Speicherkapazit\x84t reicht nicht aus";
constexpr std::string_view kIndexRange = "Index au\xE1" "erhalb des Bereichs";
constexpr std::string_view kDivisionByZero = "Division durch Null";
constexpr std::string_view kPastEndOfInput = "Eingabe nach Dateiende";

// Blocks: 0x1C3A the pi evaluation, 0x2E90 the limb arithmetic, 0x1A05 the
// console and the dialogue. Offsets: the position after the failing
// operation in its block.
constexpr std::array<FailureInfo, kFailureSites> kFailures = {{
    {FailureSite::SizingOverflow, kOverflowMessage, 0x1C3A, 0x00F4},
    {FailureSite::SizingIndexRange, kIndexRange, 0x1C3A, 0x012B},
    {FailureSite::AllocateSum, kOutOfMemory, 0x1C3A, 0x0158},
    {FailureSite::AllocateTerm, kOutOfMemory, 0x1C3A, 0x0177},
    {FailureSite::BignumMemory, kOutOfMemory, 0x1C3A, 0x0236},
    {FailureSite::ReciprocalByZero, kDivisionByZero, 0x2E90, 0x003F},
    {FailureSite::DivideLongByZero, kDivisionByZero, 0x2E90, 0x00C6},
    {FailureSite::EntryPastEndOfInput, kPastEndOfInput, 0x1A05, 0x02D1},
    {FailureSite::RunMemory, kOutOfMemory, 0x1A05, 0x0114},
}};

// Every site has its row, in the order of the enumeration, so that the
// table is indexed by the site; a site added without a row fails here.
constexpr bool EveryRowInPlace() {
  for (std::size_t i = 0; i < kFailures.size(); ++i)
    if (static_cast<std::size_t>(kFailures[i].site) != i || kFailures[i].message.empty() ||
        kFailures[i].message.size() > kLongestMessage)
      return false;
  return true;
}
static_assert(EveryRowInPlace(), "the failure table needs one row per FailureSite, in order, each message within kLongestMessage");
static_assert(static_cast<std::size_t>(FailureSite::RunMemory) + 1 == kFailureSites,
              "kFailureSites counts the sites");

}  // namespace

const FailureInfo& DescribeFailure(FailureSite site) { return kFailures[static_cast<std::size_t>(site)]; }

}  // namespace tarnovik
