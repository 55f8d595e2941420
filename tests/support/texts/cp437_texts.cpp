/*
 * Turns the UTF-8 texts of the tests into code page 437, copying ASCII bytes and looking up the
 * rest in a small table.
 */
#include "support/texts/cp437_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace tarnovik::testing {

std::string Cp437(std::string_view utf8) {
  static constexpr std::array<std::pair<std::string_view, char>, 7> kLetters = {{
      {"\xC3\xA4", '\x84'},  // ä
      {"\xC3\xB6", '\x94'},  // ö
      {"\xC3\xBC", '\x81'},  // ü
      {"\xC3\x84", '\x8E'},  // Ä
      {"\xC3\x96", '\x99'},  // Ö
      {"\xC3\x9C", '\x9A'},  // Ü
      {"\xC3\x9F", '\xE1'},  // ß
  }};
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool known = false;
    for (const auto& [letter, byte] : kLetters) {
      // Near the end substr is merely shorter, so a cut-off letter matches nothing. For ä, two
      // bytes are consumed and 0x84 is written.
      if (utf8.substr(i, letter.size()) == letter) {
        out += byte;
        i += letter.size();
        known = true;
        break;
      }
    }
    if (!known) {
      // ADD_FAILURE doesn't stop the test, so the part converted so far is returned.
      ADD_FAILURE() << "no code page 437 letter in the tests' table at byte " << i << " of " << utf8;
      return out;
    }
  }
  return out;
}

}  // namespace tarnovik::testing
