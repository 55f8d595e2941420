#include "console/windows/key_translation.h"

#include <array>

#include "console/model/pc_keys.h"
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

// The virtual keys of the keys without a character, which the PC's table
// names (console/model/pc_keys.h).
struct NamedKey {
  std::uint16_t virtualKey;
  PcKey key;
};

constexpr std::array<NamedKey, kPcKeys> kNamedKeys{{
    {Vk::kUp, PcKey::Up},         {Vk::kDown, PcKey::Down},         {Vk::kLeft, PcKey::Left},
    {Vk::kRight, PcKey::Right},   {Vk::kHome, PcKey::Home},         {Vk::kEnd, PcKey::End},
    {Vk::kPageUp, PcKey::PageUp}, {Vk::kPageDown, PcKey::PageDown}, {Vk::kInsert, PcKey::Insert},
    {Vk::kDelete, PcKey::Delete}, {Vk::kF1 + 0, PcKey::F1},         {Vk::kF1 + 1, PcKey::F2},
    {Vk::kF1 + 2, PcKey::F3},     {Vk::kF1 + 3, PcKey::F4},         {Vk::kF1 + 4, PcKey::F5},
    {Vk::kF1 + 5, PcKey::F6},     {Vk::kF1 + 6, PcKey::F7},         {Vk::kF1 + 7, PcKey::F8},
    {Vk::kF1 + 8, PcKey::F9},     {Vk::kF1 + 9, PcKey::F10},        {Vk::kF1 + 10, PcKey::F11},
    {Vk::kF1 + 11, PcKey::F12},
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
  for (const NamedKey& named : kNamedKeys)
    if (named.virtualKey == vk) return PcKeystroke(named.key, m.shift, m.ctrl, m.alt);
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
  // Either half alone is no character and gives nothing; the second after
  // the first is one outside the code page's reach.
  const bool afterFirstHalf = highSurrogate_ != 0;
  highSurrogate_ = 0;
  if (c >= 0xDC00 && c <= 0xDFFF) {
    if (!afterFirstHalf) return std::nullopt;
    return Key::Extended(Scan::kNoKey);
  }
  return FromCodePoint(c);
}

}  // namespace tarnovik
