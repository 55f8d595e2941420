#pragma once
// Turns the bytes a terminal sends into Keys. Pure: bytes are pushed in and
// Next answers with a key, a refusal (bytes that are no character at all:
// the caller sounds the bell), "need more bytes" or "nothing". No terminal, no clock: the caller decides when an
// unfinished sequence has waited long enough and then asks with `settled`.
//
// What it understands, whichever terminal sent it:
//   ESC [ ... final    CSI: cursor keys, Home, End, Ins, Del, PgUp, PgDn,
//                      F-keys, Shift+Tab, each with the modifier parameter
//                      (1 + Shift 1 + Alt 2 + Ctrl 4) or urxvt's suffixes
//                      ^ (Ctrl), $ (Shift), @ (Ctrl+Shift); st's editing
//                      keys in normal keypad mode (CSI P Del, CSI 4 h Ins,
//                      CSI J Ctrl+End, ...; CSI P is Ctrl+Break on the
//                      Linux console, its Pause key); Enter, Tab and Esc with
//                      modifiers as CSI 27;m;c~ (foot); any other CSI
//                      sequence is swallowed whole, up to its final byte
//   ESC [ [ A-E        the Linux console's F1-F5
//   ESC O x            SS3: cursor keys, F1-F4, urxvt's Ctrl+arrows (a-d),
//                      the keypad in application mode
//   ESC x              Alt with a printable key (ESC HT is Shift+Tab); a lone
//                      ESC, once settled, is Esc; ESC ESC is Esc, then anew
//   FF 00 00           a BREAK read with PARMRK: Ctrl+Break; FF FF is 0xFF
//   the quit character Ctrl+Break (0x1C, Ctrl+\, and the terminal's VQUIT)
//   00                 Ctrl+2;  7F and 08 are Backspace; 0A (LF) is Enter
//   UTF-8              one character, as its code page 437 byte; one that the
//                      code page lacks is Key::Extended(Scan::kNoKey)

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/model/key.h"

namespace tarnovik {

// How long the rest of a sequence may take to follow its first bytes.
inline constexpr std::chrono::milliseconds kSequenceWait{75};

// Ctrl+\, the usual quit character: Ctrl+Break, whatever the terminal's is.
inline constexpr std::uint8_t kCtrlBackslash = 0x1C;

struct DecodeStep {
  enum class Status : std::uint8_t {
    Key,       // `key` is the next keystroke
    Refused,   // bytes that make no key were consumed; sound the bell
    NeedMore,  // an unfinished sequence: wait a little for the rest
    Empty,     // no bytes held
  };
  Status status = Status::Empty;
  Key key{};
  friend bool operator==(const DecodeStep&, const DecodeStep&) = default;
};

class KeyDecoder {
 public:
  // `quitCharacter` is the terminal's own quit character (c_cc[VQUIT]); it
  // is taken as Ctrl+Break when it is a control character that no editing
  // key uses. kCtrlBackslash is Ctrl+Break in any case. `linuxConsole`: the
  // keys come from the Linux console, whose Pause key (ESC [ P) is
  // Ctrl+Break too.
  explicit KeyDecoder(std::uint8_t quitCharacter = kCtrlBackslash, bool linuxConsole = false);

  static constexpr std::size_t kRoomForKeys = 4096;

  void Push(std::string_view bytes);

  // The next step. With `settled`, an unfinished sequence is decided as it
  // stands (ESC alone is Esc, ESC [ is Alt+[, a cut UTF-8 character is
  // refused) instead of answering NeedMore.
  DecodeStep Next(bool settled = false);

  bool Holding() const { return !bytes_.empty(); }
  void Clear();

 private:
  std::string bytes_;        // received, not yet decoded
  bool skippingCsi_ = false;  // inside an over-long CSI sequence, dropping to its final byte
  std::uint8_t quit_;
  bool linuxConsole_;
};

}  // namespace tarnovik
