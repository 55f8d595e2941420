#pragma once
// A keystroke as the dialogue sees it: a character code 1 to 255 (code page
// 437), a key without a character named by its PC scan code, or Ctrl+Break.

#include <cstdint>

namespace tarnovik {

struct Key {
  enum class Kind : std::uint8_t { Char, Extended, Break };
  Kind kind = Kind::Char;
  std::uint8_t code = 0;  // the character for Char, the scan code for Extended

  static constexpr Key Char(std::uint8_t c) { return {Kind::Char, c}; }
  static constexpr Key Extended(std::uint8_t scan) { return {Kind::Extended, scan}; }
  static constexpr Key Break() { return {Kind::Break, 0}; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// Character codes of the keys the entry acts on.
namespace KeyChar {
inline constexpr std::uint8_t CtrlC = 0x03;
inline constexpr std::uint8_t Backspace = 0x08;
inline constexpr std::uint8_t Tab = 0x09;
inline constexpr std::uint8_t Enter = 0x0D;
inline constexpr std::uint8_t Esc = 0x1B;
}  // namespace KeyChar

// PC scan codes of the keys without a character.
namespace Scan {
inline constexpr std::uint8_t Ctrl2 = 3;
inline constexpr std::uint8_t ShiftTab = 15;
// Alt+Q..P 16-25, Alt+A..L 30-38, Alt+Z..M 44-50
inline constexpr std::uint8_t F1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PageUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PageDown = 81;
inline constexpr std::uint8_t Insert = 82;
inline constexpr std::uint8_t Delete = 83;
inline constexpr std::uint8_t ShiftF1 = 84;  // Shift+F1..F10 are 84..93
inline constexpr std::uint8_t CtrlF1 = 94;   // Ctrl+F1..F10 are 94..103
inline constexpr std::uint8_t AltF1 = 104;   // Alt+F1..F10 are 104..113
inline constexpr std::uint8_t CtrlPrtSc = 114;
inline constexpr std::uint8_t CtrlLeft = 115;
inline constexpr std::uint8_t CtrlRight = 116;
inline constexpr std::uint8_t CtrlEnd = 117;
inline constexpr std::uint8_t CtrlPageDown = 118;
inline constexpr std::uint8_t CtrlHome = 119;
inline constexpr std::uint8_t Alt1 = 120;  // Alt+1..9, 0, -, = are 120..131
inline constexpr std::uint8_t CtrlPageUp = 132;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
inline constexpr std::uint8_t ShiftF11 = 135;
inline constexpr std::uint8_t ShiftF12 = 136;
inline constexpr std::uint8_t CtrlF11 = 137;
inline constexpr std::uint8_t CtrlF12 = 138;
inline constexpr std::uint8_t AltF11 = 139;
inline constexpr std::uint8_t AltF12 = 140;
}  // namespace Scan

}  // namespace tarnovik
