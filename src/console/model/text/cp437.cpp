/*
 * Converts both ways between code page 437 bytes and Unicode. kUpperHalf is the single source:
 * Cp437CodePoint and Cp437FromCodePoint read it directly, while the two Cp437ToUtf8 forms copy
 * ready-made strings from a table that EncodeUtf8 fills from it. That table is built on the first
 * conversion and only read afterwards.
 */
#include "console/model/text/cp437.h"

#include <array>

#include "console/model/text/utf8.h"

namespace tarnovik {
namespace {

// The upper half of code page 437, 0x80 to 0xFF; the lower half is ASCII,
// 0x01 to 0x1F and 0x7F their control characters. Built in rather than asked
// of the C library's converters, which a trimmed system may lack.
constexpr std::array<char32_t, 128> kUpperHalf = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The code page as a table of UTF-8 strings, made once.
struct Cp437Table {
  std::array<std::string, 256> utf8;

  // The one-character constructor keeps byte 0 as a string of length 1, so a NUL in a text
  // survives the conversion.
  Cp437Table() {
    for (int code = 0; code < 128; ++code) utf8[code] = std::string(1, static_cast<char>(code));
    for (int code = 128; code < 256; ++code) utf8[code] = EncodeUtf8(kUpperHalf[code - 128]);
  }
};

// A function-local static is made on first use, so it is ready even for a caller running during
// static initialization.
const Cp437Table& Table() {
  static const Cp437Table table;
  return table;
}
}  // namespace

std::string Cp437ToUtf8(std::string_view cp437) {
  const auto& table = Table();
  std::string out;
  out.reserve(cp437.size());
  // Without the cast a signed char from 0x80 up would be a negative index. Byte 0xE1 picks entry
  // 225, U+00DF, and appends C3 9F.
  for (char c : cp437) out += table.utf8[static_cast<unsigned char>(c)];
  return out;
}

std::size_t Cp437ToUtf8(std::string_view cp437, char* out, std::size_t capacity, std::size_t& taken) {
  const auto& table = Table();
  std::size_t size = 0;
  for (taken = 0; taken < cp437.size(); ++taken) {
    const std::string& utf8 = table.utf8[static_cast<unsigned char>(cp437[taken])];
    // Stops before a character that would not fit whole, so no sequence is cut: two U+2500 of 3
    // bytes each into 4 bytes write 3 and leave `taken` at 1. A capacity of kMostUtf8Bytes or more
    // guarantees progress on text that isn't empty.
    if (size + utf8.size() > capacity) break;
    utf8.copy(out + size, utf8.size());
    size += utf8.size();
  }
  return size;
}

char32_t Cp437CodePoint(unsigned char code) { return code < 0x80 ? code : kUpperHalf[code - 0x80]; }

// Matches exactly, with no look-alikes: U+00B5 gives 0xE6, but the Greek mu U+03BC gives nothing.
std::optional<unsigned char> Cp437FromCodePoint(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  for (int code = 0x80; code < 256; ++code)
    if (kUpperHalf[code - 0x80] == codePoint) return static_cast<unsigned char>(code);
  return std::nullopt;
}

}  // namespace tarnovik
