#include <array>
#include <cstdio>

#include "console/failure.h"

namespace tarnovik {
namespace {

// Messages in code page 437: 0x84 is ä, 0xE1 is ß, 0x9A is Ü.
constexpr std::string_view kOutOfMemory = "Speicherkapazit\x84t reicht nicht aus";
constexpr std::string_view kIndexRange = "Index au\xE1" "erhalb des Bereichs";
constexpr std::string_view kOverflow = "\x9A" "berlauf";
constexpr std::string_view kDivisionByZero = "Division durch Null";
constexpr std::string_view kPastEndOfInput = "Eingabe nach Dateiende";

// Blocks: 0x1C3A the pi evaluation, 0x2E90 the limb arithmetic, 0x1A05 the
// console. Offsets: the position after the failing operation in its block.
constexpr std::array<FailureInfo, 8> kFailures = {{
    {kOverflow, 0x1C3A, 0x00F4},        // SizingOverflow
    {kIndexRange, 0x1C3A, 0x012B},      // SizingIndexRange
    {kOutOfMemory, 0x1C3A, 0x0158},     // AllocateSum
    {kOutOfMemory, 0x1C3A, 0x0177},     // AllocateTerm
    {kOutOfMemory, 0x1C3A, 0x0236},     // BignumMemory
    {kDivisionByZero, 0x2E90, 0x003F},  // ReciprocalByZero
    {kDivisionByZero, 0x2E90, 0x00C6},  // DivideLongByZero
    {kPastEndOfInput, 0x1A05, 0x02D1},  // EntryPastEndOfInput
}};

}  // namespace

const FailureInfo& DescribeFailure(FailureSite site) {
  return kFailures.at(static_cast<size_t>(site));
}

std::string FailureLocation(FailureSite site) {
  const FailureInfo& info = DescribeFailure(site);
  char location[10];
  std::snprintf(location, sizeof location, "%04X:%04X", info.block, info.offset);
  return location;
}

std::string FailureReportText(FailureSite site) {
  const FailureInfo& info = DescribeFailure(site);
  const std::string location = FailureLocation(site);
  std::string text = "\r\n";
  text += info.message;
  text += " in ";
  text += "Modul ";
  text += "TARNOVIK";
  text += " an Adresse ";
  text += location;
  text += "\r\n";
  return text;
}

}  // namespace tarnovik
