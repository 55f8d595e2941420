#pragma once
// The keys without a character that every console names (the arrows, the
// editing block, the function keys), with the PC's codes for them alone and
// with Shift, Ctrl and Alt. Shift leaves the cursor block's keys as they
// are, as on the PC; the Ctrl and Alt codes beyond Ctrl+Left, Right, Home,
// End, PgUp and PgDn are those of the PC's enhanced keyboard.

#include <array>
#include <cstdint>

#include "console/model/key.h"

namespace tarnovik {

enum class PcKey : std::uint8_t {
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

inline constexpr std::size_t kPcKeys = 22;

struct PcKeyCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

inline constexpr std::array<PcKeyCodes, kPcKeys> kPcKeyCodes{{
    {Scan::kUp, Scan::kUp, Scan::kCtrlUp, Scan::kAltUp},
    {Scan::kDown, Scan::kDown, Scan::kCtrlDown, Scan::kAltDown},
    {Scan::kLeft, Scan::kLeft, Scan::kCtrlLeft, Scan::kAltLeft},
    {Scan::kRight, Scan::kRight, Scan::kCtrlRight, Scan::kAltRight},
    {Scan::kHome, Scan::kHome, Scan::kCtrlHome, Scan::kAltHome},
    {Scan::kEnd, Scan::kEnd, Scan::kCtrlEnd, Scan::kAltEnd},
    {Scan::kPageUp, Scan::kPageUp, Scan::kCtrlPageUp, Scan::kAltPageUp},
    {Scan::kPageDown, Scan::kPageDown, Scan::kCtrlPageDown, Scan::kAltPageDown},
    {Scan::kInsert, Scan::kInsert, Scan::kCtrlInsert, Scan::kAltInsert},
    {Scan::kDelete, Scan::kDelete, Scan::kCtrlDelete, Scan::kAltDelete},
    {Scan::kF1 + 0, Scan::kShiftF1 + 0, Scan::kCtrlF1 + 0, Scan::kAltF1 + 0},
    {Scan::kF1 + 1, Scan::kShiftF1 + 1, Scan::kCtrlF1 + 1, Scan::kAltF1 + 1},
    {Scan::kF1 + 2, Scan::kShiftF1 + 2, Scan::kCtrlF1 + 2, Scan::kAltF1 + 2},
    {Scan::kF1 + 3, Scan::kShiftF1 + 3, Scan::kCtrlF1 + 3, Scan::kAltF1 + 3},
    {Scan::kF1 + 4, Scan::kShiftF1 + 4, Scan::kCtrlF1 + 4, Scan::kAltF1 + 4},
    {Scan::kF1 + 5, Scan::kShiftF1 + 5, Scan::kCtrlF1 + 5, Scan::kAltF1 + 5},
    {Scan::kF1 + 6, Scan::kShiftF1 + 6, Scan::kCtrlF1 + 6, Scan::kAltF1 + 6},
    {Scan::kF1 + 7, Scan::kShiftF1 + 7, Scan::kCtrlF1 + 7, Scan::kAltF1 + 7},
    {Scan::kF1 + 8, Scan::kShiftF1 + 8, Scan::kCtrlF1 + 8, Scan::kAltF1 + 8},
    {Scan::kF1 + 9, Scan::kShiftF1 + 9, Scan::kCtrlF1 + 9, Scan::kAltF1 + 9},
    {Scan::kF11, Scan::kShiftF11, Scan::kCtrlF11, Scan::kAltF11},
    {Scan::kF12, Scan::kShiftF12, Scan::kCtrlF12, Scan::kAltF12},
}};

// The one keystroke of a press of `key` with these modifiers held: Ctrl
// wins over Alt, Alt over Shift, as the PC has one code per key press.
constexpr Key PcKeystroke(PcKey key, bool shift, bool ctrl, bool alt) {
  const PcKeyCodes& codes = kPcKeyCodes[static_cast<std::size_t>(key)];
  if (ctrl) return Key::Extended(codes.ctrl);
  if (alt) return Key::Extended(codes.alt);
  if (shift) return Key::Extended(codes.shift);
  return Key::Extended(codes.plain);
}

}  // namespace tarnovik
