#pragma once
// The failure report: every failure that ends the run goes through ReportFailure.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnovik {

// Each place in the program that can fail. The table behind DescribeFailure
// gives each one its message and its fixed location.
enum class FailureSite {
  SizingOverflow,       // the term count does not fit 32 bits
  SizingIndexRange,     // the top limb index lies outside the arrays' bounds
  AllocateSum,          // no memory for the sum
  AllocateTerm,         // no memory for the term
  BignumMemory,         // no memory for the fast engine's big integers
  ReciprocalByZero,     // Reciprocal given the divisor 0
  DivideLongByZero,     // DivideLong given the divisor 0
  EntryPastEndOfInput,  // redirected input ends inside the entry line
};

struct FailureInfo {
  std::string_view message;  // code page 437
  std::uint16_t block;       // the subsystem whose operation failed
  std::uint16_t offset;      // the failing operation within it
};

const FailureInfo& DescribeFailure(FailureSite site);

// The report as written, line ends as CR LF, still in code page 437:
// line end, message, " in Modul TARNOVIK an Adresse BBBB:OOOO", line end.
std::string FailureReportText(FailureSite site);

// The location part of the report: "BBBB:OOOO", upper-case hexadecimal.
std::string FailureLocation(FailureSite site);

// Writes the report character by character at the print position of the
// installed console (to standard output where no console is installed), waits
// for a key where standard input and output are both the console, and ends
// the run with exit status 0. Never returns.
[[noreturn]] void ReportFailure(FailureSite site);

// The interruption at the entry: "*Unterbrochen*" at the print position,
// with no line end before it and no location, then as ReportFailure.
[[noreturn]] void ReportInterruption();

}  // namespace tarnovik
