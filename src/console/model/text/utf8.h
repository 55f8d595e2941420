#pragma once
// UTF-8 for single code points, where the code page 437 tables are built and
// read back.

#include <optional>
#include <string>
#include <string_view>

namespace tarnovik {

std::string EncodeUtf8(char32_t codePoint);

// The code point of `sequence` when it is exactly one UTF-8 sequence of one
// to four bytes, its lead byte announcing its length and every other byte a
// continuation byte; nothing otherwise.
std::optional<char32_t> DecodeUtf8(std::string_view sequence);

}  // namespace tarnovik
