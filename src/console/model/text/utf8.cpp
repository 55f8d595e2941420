/*
 * Turns one code point into its UTF-8 bytes and back, by moving six bits at a time into or out of
 * continuation bytes.
 */
#include "console/model/text/utf8.h"

namespace tarnovik {

// The lead byte takes the bits left above the six-bit groups: U+20A7 gives 2, 2 and 0x27, hence E2
// 82 A7.
std::string EncodeUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::optional<char32_t> DecodeUtf8(std::string_view s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended, which would
  // spoil the lead tests.
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  const char32_t lead = byte(0);
  std::size_t length;
  char32_t codePoint;
  if (lead < 0x80) {
    length = 1, codePoint = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // Refuses both a cut-off sequence and extra bytes after it, and keeps the loop within `s`.
  if (s.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  return codePoint;
}

}  // namespace tarnovik
