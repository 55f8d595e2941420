#pragma once
// Key lists for tests, written as texts and named keys: Keys({"12", kLeft}).

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace tarnovik {

inline constexpr Key kEnter = Key::Char(KeyChar::Enter);
inline constexpr Key kBackspace = Key::Char(KeyChar::Backspace);
inline constexpr Key kTab = Key::Char(KeyChar::Tab);
inline constexpr Key kEsc = Key::Char(KeyChar::Esc);
inline constexpr Key kCtrlC = Key::Char(KeyChar::CtrlC);
inline constexpr Key kBreak = Key::Break();
inline constexpr Key kLeft = Key::Extended(Scan::Left);
inline constexpr Key kRight = Key::Extended(Scan::Right);
inline constexpr Key kUp = Key::Extended(Scan::Up);
inline constexpr Key kDown = Key::Extended(Scan::Down);
inline constexpr Key kHome = Key::Extended(Scan::Home);
inline constexpr Key kEnd = Key::Extended(Scan::End);
inline constexpr Key kIns = Key::Extended(Scan::Insert);
inline constexpr Key kDel = Key::Extended(Scan::Delete);
inline constexpr Key kCtrlLeft = Key::Extended(Scan::CtrlLeft);
inline constexpr Key kCtrlRight = Key::Extended(Scan::CtrlRight);
inline constexpr Key kCtrlEnd = Key::Extended(Scan::CtrlEnd);
inline constexpr Key kCtrlHome = Key::Extended(Scan::CtrlHome);
inline constexpr Key kPageUp = Key::Extended(Scan::PageUp);
inline constexpr Key kPageDown = Key::Extended(Scan::PageDown);
inline constexpr Key kShiftTab = Key::Extended(Scan::ShiftTab);
inline constexpr Key kF1 = Key::Extended(Scan::F1);
inline constexpr Key kF12 = Key::Extended(Scan::F12);
inline constexpr Key kAltF4 = Key::Extended(Scan::AltF1 + 3);
inline constexpr Key kAltA = Key::Extended(30);

struct KeyPart {
  std::vector<Key> keys;
  KeyPart(Key key) : keys{key} {}  // NOLINT: implicit on purpose
  KeyPart(std::string_view text) {  // NOLINT
    for (char c : text) keys.push_back(c == '\r' ? kEnter : Key::Char(static_cast<std::uint8_t>(c)));
  }
  KeyPart(const char* text) : KeyPart(std::string_view(text)) {}      // NOLINT
  KeyPart(const std::string& text) : KeyPart(std::string_view(text)) {}  // NOLINT
};

inline std::vector<Key> Keys(std::initializer_list<KeyPart> parts) {
  std::vector<Key> keys;
  for (const KeyPart& part : parts) keys.insert(keys.end(), part.keys.begin(), part.keys.end());
  return keys;
}

}  // namespace tarnovik
