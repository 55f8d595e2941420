#pragma once
// The program keeps its texts in code page 437, one byte a character; the
// terminal and redirected output speak UTF-8. These convert at that edge.

#include <optional>
#include <string>
#include <string_view>

namespace tarnovik {

// Every code page 437 byte has a UTF-8 form, so this never fails.
std::string Cp437ToUtf8(std::string_view cp437);

// The code page 437 byte of one Unicode code point, or nothing when the code
// page lacks it.
std::optional<unsigned char> Cp437FromCodePoint(char32_t codePoint);

}  // namespace tarnovik
