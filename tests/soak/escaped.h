#pragma once
// A stream's bytes as a failure report prints them.

#include <cstddef>
#include <cstdio>
#include <string>

namespace tarnovik::soak {

// The first `most` bytes, printable ASCII as it is and every other byte as
// \xHH; "..." where some were left off.
inline std::string Escaped(const std::string& bytes, std::size_t most) {
  std::string s;
  for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    char hex[8];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      s += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    }
  }
  if (bytes.size() > most) s += "...";
  return s;
}

}  // namespace tarnovik::soak
