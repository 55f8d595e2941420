/*
 * Converts between code page 437 and Unicode through one table of 256 UTF-8 strings, filled by
 * iconv at first use. Text is converted by indexing with each byte; a code point is found by
 * searching the same table backwards. If iconv fails, the call that needed the table throws
 * std::runtime_error.
 */
#include "console/cp437.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "console/utf8.h"

namespace tarnovik {
namespace {

// glibc's CP437 table, read once into a table of UTF-8 strings.
struct Cp437Table {
  std::array<std::string, 256> utf8;

  Cp437Table() {
    const iconv_t opened = iconv_open("UTF-8", "CP437");
    if (opened == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no CP437");
    // Closes the descriptor even when a failed conversion throws out of the constructor.
    const std::unique_ptr<void, decltype(&iconv_close)> handle(opened, &iconv_close);
    const iconv_t cd = handle.get();
    for (int code = 0; code < 256; ++code) {
      char in = static_cast<char>(code);
      char out[8];
      char* inPtr = &in;
      char* outPtr = out;
      size_t inLeft = 1, outLeft = sizeof out;
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        throw std::runtime_error("iconv cannot convert a CP437 byte");
      // iconv has moved outPtr past the last byte written: 0x81 (ü) gives two bytes, C3 BC.
      utf8[code].assign(out, outPtr);
    }
  }
};

const Cp437Table& Table() {
  static const Cp437Table table;
  return table;
}
}  // namespace

std::string Cp437ToUtf8(std::string_view cp437) {
  const auto& table = Table();
  std::string out;
  out.reserve(cp437.size());
  // Without the cast, bytes from 0x80 up could be negative indices where char is signed.
  for (char c : cp437) out += table.utf8[static_cast<unsigned char>(c)];
  return out;
}

std::optional<unsigned char> Cp437FromCodePoint(char32_t codePoint) {
  const auto& table = Table();
  for (int code = 0; code < 256; ++code)
    if (DecodeUtf8(table.utf8[code]) == std::optional<char32_t>(codePoint)) return static_cast<unsigned char>(code);
  return std::nullopt;
}

}  // namespace tarnovik
