#include "console/terminal/key_decoder.h"

#include <optional>

#include "console/model/text/cp437.h"
#include "console/terminal/key_sequences.h"

namespace tarnovik {
namespace {

// Longer CSI sequences are no key; the rest of one is dropped as it comes.
constexpr std::size_t kLongestSequence = 64;

// What the bytes at the front of the buffer are.
struct Parsed {
  enum class Kind : std::uint8_t { Key, Refused, Swallowed, Incomplete, Overlong };
  Kind kind;
  Key key{};
  std::size_t consumed = 0;
};

Parsed KeyOf(Key key, std::size_t consumed) { return {Parsed::Kind::Key, key, consumed}; }
Parsed Refuse(std::size_t consumed) { return {Parsed::Kind::Refused, {}, consumed}; }
Parsed Swallow(std::size_t consumed) { return {Parsed::Kind::Swallowed, {}, consumed}; }
Parsed Incomplete() { return {Parsed::Kind::Incomplete, {}, 0}; }
Parsed KeyOrSwallow(std::optional<Key> key, std::size_t consumed) {
  return key ? KeyOf(*key, consumed) : Swallow(consumed);
}

std::uint8_t At(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }
bool IsFinal(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool IsParameter(std::uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(std::uint8_t c) { return c >= 0x20 && c <= 0x2F; }

// urxvt ends its Shift'ed keys with '$', an intermediate byte by the rules:
// ESC [ 2 $ is Shift+Ins. Only a single number naming a key ends there; any
// other '$' (as in ESC [ 1;2 $ y) is an intermediate of a longer sequence.
bool IsUrxvtShiftedKey(std::string_view params) {
  if (params.empty()) return false;
  for (char c : params)
    if (c < '0' || c > '9') return false;
  return CsiKey(params, '$').has_value();
}

// ESC [ ...: bytes starts with the two. The Linux console's Pause key sends
// ESC [ P, which st sends for Delete: where the terminal is the Linux
// console, it is Pause, that is Ctrl+Break.
Parsed ParseCsi(std::string_view bytes, bool settled, bool linuxConsole) {
  if (bytes.size() == 2) return settled ? KeyOf(AltKey('['), 2) : Incomplete();
  if (At(bytes, 2) == '[') {  // the Linux console's F1 to F5
    if (bytes.size() == 3) return settled ? Swallow(3) : Incomplete();
    if (!IsFinal(At(bytes, 3))) return Swallow(3);
    return KeyOrSwallow(LinuxFunctionKey(bytes[3]), 4);
  }
  std::size_t intermediates = 0;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const std::uint8_t c = At(bytes, i);
    const std::string_view params = bytes.substr(2, i - 2 - intermediates);
    const bool urxvtShift = c == '$' && intermediates == 0 && IsUrxvtShiftedKey(params);
    if (IsFinal(c) || urxvtShift) {
      if (intermediates != 0) return Swallow(i + 1);
      if (linuxConsole && params.empty() && c == 'P') return KeyOf(Key::Break(), i + 1);
      return KeyOrSwallow(CsiKey(params, static_cast<char>(c)), i + 1);
    }
    if (IsIntermediate(c)) {
      ++intermediates;
    } else if (!IsParameter(c) || intermediates != 0) {
      // A control or a stray byte breaks the sequence off; it is read anew.
      return Swallow(i);
    }
    if (i + 1 >= kLongestSequence) return {Parsed::Kind::Overlong, {}, i + 1};
  }
  return settled ? Swallow(bytes.size()) : Incomplete();
}

// ESC O ...: bytes starts with the two.
Parsed ParseSs3(std::string_view bytes, bool settled) {
  if (bytes.size() == 2) return settled ? KeyOf(AltKey('O'), 2) : Incomplete();
  constexpr std::size_t kMostDigits = 3;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const std::uint8_t c = At(bytes, i);
    if (c >= '0' && c <= '9') {
      if (i - 2 >= kMostDigits) return Swallow(i);
      continue;
    }
    if (IsFinal(c)) return KeyOrSwallow(Ss3Key(bytes.substr(2, i - 2), static_cast<char>(c)), i + 1);
    // ESC O followed by something else was Alt+O.
    return i == 2 ? KeyOf(AltKey('O'), 2) : Swallow(i);
  }
  return settled ? Swallow(bytes.size()) : Incomplete();
}

Parsed ParseEscape(std::string_view bytes, bool settled, bool linuxConsole) {
  if (bytes.size() == 1) return settled ? KeyOf(Key::Char(KeyChar::kEsc), 1) : Incomplete();
  const std::uint8_t next = At(bytes, 1);
  switch (next) {
    case '[': return ParseCsi(bytes, settled, linuxConsole);
    case 'O': return ParseSs3(bytes, settled);
    case '\t': return KeyOf(Key::Extended(Scan::kShiftTab), 2);  // the Linux console
    case 0x08:
    case 0x7F: return KeyOf(Key::Extended(Scan::kAltBackspace), 2);
    case '\r': return KeyOf(Key::Extended(Scan::kAltEnter), 2);
    default: break;
  }
  if (next >= 0x20 && next <= 0x7E) return KeyOf(AltKey(next), 2);
  // ESC ESC, or ESC before a control or a non-ASCII character: Esc, and the
  // rest is read anew.
  return KeyOf(Key::Char(KeyChar::kEsc), 1);
}

// A BREAK read with PARMRK is FF 00 00; FF FF is a byte FF, FF 00 x a byte x
// received with an error. No UTF-8 character holds either.
Parsed ParseMarked(std::string_view bytes, bool settled) {
  if (bytes.size() == 1) return settled ? Refuse(1) : Incomplete();
  if (At(bytes, 1) == 0xFF) return Refuse(2);
  if (At(bytes, 1) != 0x00) return Refuse(1);
  if (bytes.size() == 2) return settled ? Refuse(2) : Incomplete();
  return At(bytes, 2) == 0x00 ? KeyOf(Key::Break(), 3) : Refuse(3);
}

// One UTF-8 character, well-formed (no overlong forms, no surrogates), as
// its code page 437 byte.
Parsed ParseUtf8(std::string_view bytes, bool settled) {
  const std::uint8_t lead = At(bytes, 0);
  std::size_t length;
  char32_t codePoint;
  std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Refuse(1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return settled ? Refuse(bytes.size()) : Incomplete();
    const std::uint8_t c = At(bytes, i);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return Refuse(i);
    codePoint = (codePoint << 6) | (c & 0x3F);
  }
  // A character the code page lacks is still a keystroke: it ends a key
  // wait, and the entry rings the bell for it.
  const std::optional<unsigned char> cp437 = Cp437FromCodePoint(codePoint);
  if (!cp437 || *cp437 < 0x20) return KeyOf(Key::Extended(Scan::kNoKey), length);
  return KeyOf(Key::Char(*cp437), length);
}

Parsed ParseFront(std::string_view bytes, bool settled, std::uint8_t quit, bool linuxConsole) {
  const std::uint8_t first = At(bytes, 0);
  if (first == KeyChar::kEsc) return ParseEscape(bytes, settled, linuxConsole);
  if (first == 0xFF) return ParseMarked(bytes, settled);
  if (first >= 0x80) return ParseUtf8(bytes, settled);
  if (first == kCtrlBackslash || first == quit) return KeyOf(Key::Break(), 1);
  if (first == 0x00) return KeyOf(Key::Extended(Scan::kCtrl2), 1);
  if (first == 0x7F) return KeyOf(Key::Char(KeyChar::kBackspace), 1);
  // LF is Enter: keypad Enter in tmux, and Enter typed before raw mode.
  if (first == '\n') return KeyOf(Key::Char(KeyChar::kEnter), 1);
  return KeyOf(Key::Char(first), 1);
}

// The quit character counts as Ctrl+Break unless an editing key sends it.
std::uint8_t UsableQuit(std::uint8_t quit) {
  switch (quit) {
    case 0x00:
    case KeyChar::kCtrlC:
    case KeyChar::kBackspace:
    case KeyChar::kTab:
    case KeyChar::kEnter:
    case KeyChar::kEsc: return kCtrlBackslash;
    default: return quit < 0x20 ? quit : kCtrlBackslash;
  }
}

}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t quitCharacter, bool linuxConsole)
    : quit_(UsableQuit(quitCharacter)), linuxConsole_(linuxConsole) {
  // Room for what a read brings, had at once: the key wait of a failure
  // report, when memory may have run out, takes its key without growing it.
  bytes_.reserve(kRoomForKeys);
}

void KeyDecoder::Push(std::string_view bytes) { bytes_.append(bytes); }

void KeyDecoder::Clear() {
  bytes_.clear();
  skippingCsi_ = false;
}

DecodeStep KeyDecoder::Next(bool settled) {
  for (;;) {
    if (skippingCsi_) {
      std::size_t i = 0;
      while (i < bytes_.size() && (IsParameter(At(bytes_, i)) || IsIntermediate(At(bytes_, i)))) ++i;
      if (i == bytes_.size()) {
        bytes_.clear();
        if (!settled) return {DecodeStep::Status::NeedMore, {}};
        skippingCsi_ = false;
        return {DecodeStep::Status::Empty, {}};
      }
      if (IsFinal(At(bytes_, i))) ++i;
      bytes_.erase(0, i);
      skippingCsi_ = false;
    }
    if (bytes_.empty()) return {DecodeStep::Status::Empty, {}};
    const Parsed parsed = ParseFront(bytes_, settled, quit_, linuxConsole_);
    switch (parsed.kind) {
      case Parsed::Kind::Incomplete: return {DecodeStep::Status::NeedMore, {}};
      case Parsed::Kind::Key:
        bytes_.erase(0, parsed.consumed);
        return {DecodeStep::Status::Key, parsed.key};
      case Parsed::Kind::Refused:
        bytes_.erase(0, parsed.consumed);
        return {DecodeStep::Status::Refused, {}};
      case Parsed::Kind::Overlong:
        skippingCsi_ = true;
        [[fallthrough]];
      case Parsed::Kind::Swallowed: bytes_.erase(0, parsed.consumed); break;
    }
  }
}

}  // namespace tarnovik
