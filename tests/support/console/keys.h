/*
 * Builds flat keystroke vectors out of mixed pieces. Each piece converts implicitly to a KeyPart,
 * which holds the keys it stands for, and Keys joins the parts in the order given.
 */
#pragma once
// Key lists for tests, written as texts and named keys: Keys({"12", kLeft}).

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/key.h"

namespace tarnovik {

inline constexpr Key kEnter = Key::Char(KeyChar::kEnter);
inline constexpr Key kBackspace = Key::Char(KeyChar::kBackspace);
inline constexpr Key kTab = Key::Char(KeyChar::kTab);
inline constexpr Key kEsc = Key::Char(KeyChar::kEsc);
inline constexpr Key kCtrlC = Key::Char(KeyChar::kCtrlC);
inline constexpr Key kBreak = Key::Break();
inline constexpr Key kLeft = Key::Extended(Scan::kLeft);
inline constexpr Key kRight = Key::Extended(Scan::kRight);
inline constexpr Key kUp = Key::Extended(Scan::kUp);
inline constexpr Key kDown = Key::Extended(Scan::kDown);
inline constexpr Key kHome = Key::Extended(Scan::kHome);
inline constexpr Key kEnd = Key::Extended(Scan::kEnd);
inline constexpr Key kIns = Key::Extended(Scan::kInsert);
inline constexpr Key kDel = Key::Extended(Scan::kDelete);
inline constexpr Key kCtrlLeft = Key::Extended(Scan::kCtrlLeft);
inline constexpr Key kCtrlRight = Key::Extended(Scan::kCtrlRight);
inline constexpr Key kCtrlEnd = Key::Extended(Scan::kCtrlEnd);
inline constexpr Key kCtrlHome = Key::Extended(Scan::kCtrlHome);
inline constexpr Key kPageUp = Key::Extended(Scan::kPageUp);
inline constexpr Key kPageDown = Key::Extended(Scan::kPageDown);
inline constexpr Key kShiftTab = Key::Extended(Scan::kShiftTab);
inline constexpr Key kF1 = Key::Extended(Scan::kF1);
inline constexpr Key kF12 = Key::Extended(Scan::kF12);
// Counted on from Alt+F1, the function keys' codes being consecutive: 1 + 3 = 4.
inline constexpr Key kAltF4 = Key::Extended(Scan::kAltF1 + 3);
inline constexpr Key kAltA = Key::Extended(Scan::kAltA);

struct KeyPart {
  std::vector<Key> keys;
  KeyPart(Key key) : keys{key} {}  // NOLINT: implicit on purpose
  // Each byte becomes one key, with CR mapped to kEnter; LF gets no such mapping. The cast keeps
  // bytes from 0x80 up from turning negative where char is signed.
  KeyPart(std::string_view text) {  // NOLINT
    for (char c : text) keys.push_back(c == '\r' ? kEnter : Key::Char(static_cast<std::uint8_t>(c)));
  }
  // A literal in a braced list needs this overload, since going through string_view would take two
  // user-defined conversions. The text ends at its first NUL and must not be null.
  KeyPart(const char* text) : KeyPart(std::string_view(text)) {}      // NOLINT
  KeyPart(const std::string& text) : KeyPart(std::string_view(text)) {}  // NOLINT
};

// {"12", kLeft} gives three keys: 1, 2, Left. An empty text adds none.
inline std::vector<Key> Keys(std::initializer_list<KeyPart> parts) {
  std::vector<Key> keys;
  for (const KeyPart& part : parts) keys.insert(keys.end(), part.keys.begin(), part.keys.end());
  return keys;
}

}  // namespace tarnovik
