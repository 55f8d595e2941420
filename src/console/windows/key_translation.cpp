#include "console/windows/key_translation.h"

#include <array>

#include "console/model/text/cp437.h"

namespace tarnovik {
namespace {

// Virtual-key codes of the keys handled here.
namespace Vk {
constexpr std::uint16_t kBackspace = 0x08, kTab = 0x09, kEnter = 0x0D, kShift = 0x10, kControl = 0x11,
                        kAlt = 0x12, kPause = 0x13, kCapsLock = 0x14, kEscape = 0x1B, kSpace = 0x20,
                        kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25,
                        kUp = 0x26, kRight = 0x27, kDown = 0x28, kPrintScreen = 0x2C, kInsert = 0x2D,
                        kDelete = 0x2E, kDigit2 = 0x32, kLeftWindows = 0x5B, kApps = 0x5D, kF1 = 0x70,
                        kF12 = 0x7B, kNumLock = 0x90, kScrollLock = 0x91, kLeftShift = 0xA0,
                        kRightAlt = 0xA5;
}  // namespace Vk

// The PC's codes of the keys without a character, alone and with Shift,
// Ctrl and Alt (those beyond Ctrl+Left, Right, Home, End, PgUp and PgDn are
// the enhanced keyboard's).
struct ScanCodes {
  std::uint16_t virtualKey;
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 22> kNamedKeys{{
    {Vk::kUp, Scan::kUp, Scan::kUp, Scan::kCtrlUp, Scan::kAltUp},
    {Vk::kDown, Scan::kDown, Scan::kDown, Scan::kCtrlDown, Scan::kAltDown},
    {Vk::kLeft, Scan::kLeft, Scan::kLeft, Scan::kCtrlLeft, Scan::kAltLeft},
    {Vk::kRight, Scan::kRight, Scan::kRight, Scan::kCtrlRight, Scan::kAltRight},
    {Vk::kHome, Scan::kHome, Scan::kHome, Scan::kCtrlHome, Scan::kAltHome},
    {Vk::kEnd, Scan::kEnd, Scan::kEnd, Scan::kCtrlEnd, Scan::kAltEnd},
    {Vk::kPageUp, Scan::kPageUp, Scan::kPageUp, Scan::kCtrlPageUp, Scan::kAltPageUp},
    {Vk::kPageDown, Scan::kPageDown, Scan::kPageDown, Scan::kCtrlPageDown, Scan::kAltPageDown},
    {Vk::kInsert, Scan::kInsert, Scan::kInsert, Scan::kCtrlInsert, Scan::kAltInsert},
    {Vk::kDelete, Scan::kDelete, Scan::kDelete, Scan::kCtrlDelete, Scan::kAltDelete},
    {Vk::kF1 + 0, Scan::kF1 + 0, Scan::kShiftF1 + 0, Scan::kCtrlF1 + 0, Scan::kAltF1 + 0},
    {Vk::kF1 + 1, Scan::kF1 + 1, Scan::kShiftF1 + 1, Scan::kCtrlF1 + 1, Scan::kAltF1 + 1},
    {Vk::kF1 + 2, Scan::kF1 + 2, Scan::kShiftF1 + 2, Scan::kCtrlF1 + 2, Scan::kAltF1 + 2},
    {Vk::kF1 + 3, Scan::kF1 + 3, Scan::kShiftF1 + 3, Scan::kCtrlF1 + 3, Scan::kAltF1 + 3},
    {Vk::kF1 + 4, Scan::kF1 + 4, Scan::kShiftF1 + 4, Scan::kCtrlF1 + 4, Scan::kAltF1 + 4},
    {Vk::kF1 + 5, Scan::kF1 + 5, Scan::kShiftF1 + 5, Scan::kCtrlF1 + 5, Scan::kAltF1 + 5},
    {Vk::kF1 + 6, Scan::kF1 + 6, Scan::kShiftF1 + 6, Scan::kCtrlF1 + 6, Scan::kAltF1 + 6},
    {Vk::kF1 + 7, Scan::kF1 + 7, Scan::kShiftF1 + 7, Scan::kCtrlF1 + 7, Scan::kAltF1 + 7},
    {Vk::kF1 + 8, Scan::kF1 + 8, Scan::kShiftF1 + 8, Scan::kCtrlF1 + 8, Scan::kAltF1 + 8},
    {Vk::kF1 + 9, Scan::kF1 + 9, Scan::kShiftF1 + 9, Scan::kCtrlF1 + 9, Scan::kAltF1 + 9},
    {Vk::kF1 + 10, Scan::kF11, Scan::kShiftF11, Scan::kCtrlF11, Scan::kAltF11},
    {Vk::kF1 + 11, Scan::kF12, Scan::kShiftF12, Scan::kCtrlF12, Scan::kAltF12},
}};

struct Modifiers {
  bool shift, ctrl, alt;
};

Modifiers ModifiersOf(std::uint32_t state) {
  return {(state & ControlState::kShift) != 0,
          (state & (ControlState::kLeftCtrl | ControlState::kRightCtrl)) != 0,
          (state & (ControlState::kLeftAlt | ControlState::kRightAlt)) != 0};
}

// Keys that make no keystroke of their own: the modifiers and lock keys, the
// Windows and menu keys, and Pause (Ctrl+Break comes as a control event).
bool GivesNothing(std::uint16_t vk) {
  switch (vk) {
    case Vk::kShift: case Vk::kControl: case Vk::kAlt: case Vk::kPause: case Vk::kCapsLock:
    case Vk::kNumLock: case Vk::kScrollLock: case Vk::kLeftWindows: case Vk::kLeftWindows + 1:
    case Vk::kApps:
    case 0x03:  // VK_CANCEL: Ctrl+Break's own key event
      return true;
    default:
      return vk >= Vk::kLeftShift && vk <= Vk::kRightAlt;
  }
}

// Alt with a key of the main block, as the PC codes it: by the key's scan
// code, whatever character the layout puts on it.
std::optional<Key> AltKey(std::uint16_t vk, std::uint16_t scan) {
  switch (vk) {
    case Vk::kEnter: return Key::Extended(Scan::kAltEnter);
    case Vk::kEscape: return Key::Extended(Scan::kAltEsc);
    case Vk::kBackspace: return Key::Extended(Scan::kAltBackspace);
    case Vk::kTab: return Key::Extended(Scan::kAltTab);
    case Vk::kSpace: return Key::Char(' ');
    default: break;
  }
  if (scan >= 2 && scan <= 13) return Key::Extended(static_cast<std::uint8_t>(Scan::kAlt1 + (scan - 2)));
  const bool letterOrPunctuation = (scan >= Scan::kAltQ && scan <= Scan::kAltRightBracket) ||
                                   (scan >= Scan::kAltA && scan <= Scan::kAltBackquote) ||
                                   (scan >= Scan::kAltBackslash && scan <= Scan::kAltSlash);
  if (letterOrPunctuation) return Key::Extended(static_cast<std::uint8_t>(scan));
  return std::nullopt;
}

Key FromCodePoint(char32_t codePoint) {
  if (codePoint < 0x80) return Key::Char(static_cast<std::uint8_t>(codePoint));
  if (const std::optional<unsigned char> byte = Cp437FromCodePoint(codePoint)) return Key::Char(*byte);
  return Key::Extended(Scan::kNoKey);
}

}  // namespace

std::optional<Key> KeyTranslator::Translate(const KeyEventRecord& event) {
  const std::uint16_t vk = event.virtualKey;
  // A character composed on the numeric keypad with Alt held comes with the
  // release of Alt; every other release gives nothing.
  if (!event.down) {
    if (vk == Vk::kAlt && event.character != 0) return FromCharacter(event);
    return std::nullopt;
  }
  if (GivesNothing(vk)) return std::nullopt;
  const Modifiers m = ModifiersOf(event.controlState);
  for (const ScanCodes& key : kNamedKeys) {
    if (key.virtualKey != vk) continue;
    if (m.ctrl) return Key::Extended(key.ctrl);
    if (m.alt) return Key::Extended(key.alt);
    if (m.shift) return Key::Extended(key.shift);
    return Key::Extended(key.plain);
  }
  if (vk == Vk::kPrintScreen) return m.ctrl ? std::optional<Key>(Key::Extended(Scan::kCtrlPrtSc)) : std::nullopt;
  // Right Alt on many layouts is AltGr, which the console reports as Ctrl
  // and Alt together: its characters are characters.
  if (m.alt && !m.ctrl) {
    if (const std::optional<Key> key = AltKey(vk, event.scanCode)) return key;
  }
  if (vk == Vk::kTab && event.character == u'\t') {
    if (m.ctrl && !m.alt) return Key::Extended(Scan::kCtrlTab);
    if (m.shift) return Key::Extended(Scan::kShiftTab);
  }
  if (event.character == 0) {
    // Ctrl+2 (also Ctrl+@) is the PC's NUL keystroke.
    if (vk == Vk::kDigit2 && m.ctrl) return Key::Extended(Scan::kCtrl2);
    // Some consoles give these without their character.
    if (vk == Vk::kEscape) return Key::Char(KeyChar::kEsc);
    if (vk == Vk::kEnter) return Key::Char(KeyChar::kEnter);
    if (vk == Vk::kBackspace) return Key::Char(KeyChar::kBackspace);
    if (vk == Vk::kTab) return Key::Char(KeyChar::kTab);
    return std::nullopt;
  }
  return FromCharacter(event);
}

std::optional<Key> KeyTranslator::FromCharacter(const KeyEventRecord& event) {
  const char16_t c = event.character;
  if (c >= 0xD800 && c <= 0xDBFF) {
    highSurrogate_ = c;
    return std::nullopt;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) {
    // Either half alone is no character; with its first half it is one
    // outside the code page's reach.
    highSurrogate_ = 0;
    return Key::Extended(Scan::kNoKey);
  }
  highSurrogate_ = 0;
  return FromCodePoint(c);
}

}  // namespace tarnovik
