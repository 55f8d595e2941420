#pragma once
// What the program writes to redirected standard output, as UTF-8 with CR LF
// line ends, for the tests that run the built or installed program.

#include <cstddef>
#include <string>
#include <string_view>

#include "support/texts/expected_texts.h"

namespace tarnovik::testing {

// The title screen's four texts.
inline const std::string kTitleTranscript = [] {
  std::string lines;
  for (const expected::RowText& line : expected::titleScreen) lines.append(line.text).append("\r\n");
  return lines;
}();
inline const std::string kPromptTranscript = std::string(expected::prompt) + "\r\n";

// The listing of 60 digits between its two time stamps, masked as hh:mm:ss.
inline const std::string kSixtyDigitListing = [] {
  std::string listing = "hh:mm:ss\r\n\r\n" + std::string(expected::resultHead) + "\r\n";
  for (const std::string_view row : expected::sixtyDigitRows) listing.append(row).append("\r\n");
  return listing + "\r\nhh:mm:ss\r\n";
}();

// The whole run for the input x60 CR: the typed 60 is echoed on the
// terminal only.
inline const std::string kSixtyDigitTranscript = kTitleTranscript + kPromptTranscript + kSixtyDigitListing;

// Each whole line that is a time stamp, 00:00:00 to 24:59:59, as hh:mm:ss.
inline std::string MaskTimeStamps(std::string transcript) {
  auto in = [](char c, char first, char last) { return c >= first && c <= last; };
  for (std::size_t at = 0; at < transcript.size(); ++at) {
    const char* c = transcript.data() + at;
    if ((at == 0 || c[-1] == '\n') && transcript.size() - at >= 10 && in(c[0], '0', '2') &&
        in(c[1], '0', c[0] == '2' ? '4' : '9') && c[2] == ':' && in(c[3], '0', '5') && in(c[4], '0', '9') &&
        c[5] == ':' && in(c[6], '0', '5') && in(c[7], '0', '9') && c[8] == '\r' && c[9] == '\n')
      transcript.replace(at, 8, "hh:mm:ss");
  }
  return transcript;
}

}  // namespace tarnovik::testing
