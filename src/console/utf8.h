#pragma once
// UTF-8 for single code points, where the code page 437 tables are built and
// read back.

#include <string>
#include <string_view>

namespace tarnovik {

std::string EncodeUtf8(char32_t codePoint);

// The code point of one complete, well-formed UTF-8 sequence.
char32_t DecodeUtf8(std::string_view sequence);

}  // namespace tarnovik
