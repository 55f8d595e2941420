#pragma once
// The program keeps its texts in code page 437, one byte a character; the
// terminal and redirected output speak UTF-8. These convert at that edge.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovik {

// Every code page 437 byte has a UTF-8 form, so this never fails.
std::string Cp437ToUtf8(std::string_view cp437);

// The same into out, without allocating: as much of cp437 as fits in
// capacity bytes (a character is at most kMostUtf8Bytes), converted; gives
// the bytes written and leaves in `taken` the characters converted.
inline constexpr std::size_t kMostUtf8Bytes = 3;
std::size_t Cp437ToUtf8(std::string_view cp437, char* out, std::size_t capacity, std::size_t& taken);

// The Unicode code point of one code page 437 byte (the lower half its
// ASCII, control characters included).
char32_t Cp437CodePoint(unsigned char code);

// The code page 437 byte of one Unicode code point, or nothing when the code
// page lacks it.
std::optional<unsigned char> Cp437FromCodePoint(char32_t codePoint);

}  // namespace tarnovik
