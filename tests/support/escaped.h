#pragma once
// Bytes as a failure message quotes them.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tarnovik::testing {

// The first `most` bytes, printable ASCII as it is but for the backslash and
// the double quote, every other byte as \xHH; "..." where some were left off.
inline std::string Escaped(std::string_view bytes, std::size_t most = std::string_view::npos) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > most) out += "...";
  return out;
}

}  // namespace tarnovik::testing
