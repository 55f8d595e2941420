#pragma once
// Each place in the program that can fail and end the run, with its message
// and its fixed location in the report.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnovik {

enum class FailureSite : std::uint8_t {
  SizingOverflow,       // the term count does not fit 32 bits
  SizingIndexRange,     // the top limb index lies outside the arrays' bounds
  AllocateSum,          // no memory for the sum
  AllocateTerm,         // no memory for the term
  BignumMemory,         // no memory for the fast engine's big integers
  ReciprocalByZero,     // Reciprocal given the divisor 0
  DivideLongByZero,     // DivideLong given the divisor 0
  EntryPastEndOfInput,  // redirected input ends inside the entry line
  RunMemory,            // no memory for what else the run needs (the console's, the dialogue's)
};

inline constexpr std::size_t kFailureSites = 9;

// No message is longer (table.cpp checks it), so a report line has a size
// known in advance.
inline constexpr std::size_t kLongestMessage = 40;

// The report's message for a value that does not fit its integer type, code
// page 437; the digit-count entry shows it too, for a number out of range.
inline constexpr std::string_view kOverflowMessage = "\x9A" "berlauf";

struct FailureInfo {
  FailureSite site;
  std::string_view message;  // code page 437
  std::uint16_t block;       // the subsystem whose operation failed
  std::uint16_t offset;      // the failing operation within it
};

const FailureInfo& DescribeFailure(FailureSite site);

}  // namespace tarnovik
