#pragma once
// A failure report as the program writes it: the message, the module and
// the location of the failure, in UTF-8. Each test names the location it
// expects ("1C3A:0236"); the rest of the line is the same for all of them.

#include <string>
#include <string_view>

#include "support/texts/expected_texts.h"

namespace tarnovik::testing {

// "<message> in Modul TARNOVIK an Adresse <location>".
inline std::string ReportLine(std::string_view message, std::string_view location) {
  std::string line(message);
  line += expected::reportModule;
  line += location;
  return line;
}

// The report on redirected standard output: its own line end first, as it
// may follow text on the line (an entry the end of the input cut short),
// then the report's line.
inline std::string RedirectedReport(std::string_view message, std::string_view location) {
  return "\r\n" + ReportLine(message, location) + "\r\n";
}

}  // namespace tarnovik::testing
