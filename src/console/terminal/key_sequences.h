#pragma once
// The tables behind the key decoder: which PC key a terminal's escape
// sequence stands for. Each answers nothing for a sequence that is no key.

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/model/key.h"

namespace tarnovik {

// Modifier bits as terminals count them: the parameter is 1 + these.
namespace Modifier {
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
inline constexpr int kMeta = 8;  // taken as Alt
}  // namespace Modifier

// CSI `params` `final`: params are the bytes between ESC [ and the final
// byte (digits and semicolons for every key; anything else is no key).
std::optional<Key> CsiKey(std::string_view params, char final);

// SS3 (ESC O) `params` `final`; params are konsole's modifier digits.
std::optional<Key> Ss3Key(std::string_view params, char final);

// The Linux console's ESC [ [ `final`: F1 to F5.
std::optional<Key> LinuxFunctionKey(char final);

// ESC `printable`: Alt with that key, as the PC codes it (Alt with a letter,
// a digit or a punctuation key is that key's scan code; Alt+Space is a
// blank). `printable` is 0x20 to 0x7E.
Key AltKey(std::uint8_t printable);

}  // namespace tarnovik
