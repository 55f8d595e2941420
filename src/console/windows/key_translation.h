#pragma once
// The Windows console's key events as the PC's keystrokes. The console
// hands over each key press and release with its virtual key, its PC scan
// code, its UTF-16 character and the state of the modifier and lock keys;
// this turns one event into at most one Key. Pure and free of <windows.h>,
// so that it builds and is tested anywhere.

#include <cstdint>
#include <optional>

#include "console/model/key.h"

namespace tarnovik {

// A KEY_EVENT_RECORD's fields, with the console's own values.
struct KeyEventRecord {
  bool down = true;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  char16_t character = 0;
  std::uint32_t controlState = 0;
};

// dwControlKeyState's bits.
namespace ControlState {
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShift = 0x0010;
}  // namespace ControlState

class KeyTranslator {
 public:
  // The keystroke of one event, or nothing: a release, a modifier or lock
  // key alone, a key the PC lacks, the first half of a surrogate pair (the
  // second half gives the character) or a half without the other. A
  // character that code page 437 lacks is Key::Extended(Scan::kNoKey).
  std::optional<Key> Translate(const KeyEventRecord& event);

  // Forgets a pending first half of a surrogate pair (type-ahead dropped).
  void Reset() { highSurrogate_ = 0; }

 private:
  std::optional<Key> FromCharacter(const KeyEventRecord& event);
  char16_t highSurrogate_ = 0;
};

}  // namespace tarnovik
