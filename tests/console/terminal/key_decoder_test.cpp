/*
 * Checks how the bytes a terminal sends become keys. Bytes go in through Push, and Next hands out
 * one step at a time: a key, a refusal, NeedMore while the bytes held could still go on, or Empty.
 * Next(true) says that the input has settled, which forces a decision on whatever is still held.
 * One table of sequences with their keys is run whole, byte by byte and back to back; the other
 * tests cover input that is cut, broken, unknown or random, mostly through two helpers that
 * collect the steps into a list.
 */
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tarnovik {
namespace {

using Status = DecodeStep::Status;

DecodeStep KeyStep(Key key) { return {Status::Key, key}; }
// A refusal carries a default key, so whole steps can be compared with it.
const DecodeStep kRefused{Status::Refused, {}};

// Makes input readable in failure messages: visible ASCII stays, while controls, spaces and bytes
// from 0x7F up become hex. The bytes of Up, ESC [ A, print as <1B>[A.
std::string Printable(const std::string& bytes) {
  std::string out;
  // Read as unsigned: a negative char would be widened with its sign, and 0xC3 would print as
  // FFFFFFC3, cut short by the buffer.
  for (unsigned char c : bytes) {
    if (c >= 0x21 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

// Keys and refusals, in order, once the whole input has settled.
std::vector<DecodeStep> Drain(KeyDecoder& decoder, bool settled) {
  std::vector<DecodeStep> steps;
  for (;;) {
    const DecodeStep step = decoder.Next(settled);
    // NeedMore ends the loop as Empty does, because more calls without new bytes would bring
    // nothing further. The held bytes stay in the decoder for the next Push or for a settled
    // drain.
    if (step.status == Status::Empty || step.status == Status::NeedMore) return steps;
    steps.push_back(step);
  }
}

// Drains twice, first as if more input could follow and then as settled, and joins the steps in
// order. For ESC [ alone the first drain gives nothing and the second gives Alt+[.
std::vector<DecodeStep> DecodeWhole(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Push(bytes);
  std::vector<DecodeStep> steps = Drain(decoder, false);
  for (const DecodeStep& step : Drain(decoder, true)) steps.push_back(step);
  return steps;
}

struct SequenceCase {
  const char* what;
  // A std::string rather than a pointer, since a sequence may contain zero bytes. Such an entry
  // has to pass its length, as the Linux BREAK one does with 3, or the string would end at the
  // first zero.
  std::string bytes;
  Key key;
};

// Takes an int so that the table can count on from a base code, as in Scan::kF1 + 9 for F10,
// without a cast in every entry.
Key Ext(int scan) { return Key::Extended(static_cast<std::uint8_t>(scan)); }
// The code is a byte of code page 437, not of Unicode: ä is 0x84 here, although it arrives as the
// two bytes C3 A4.
Key Ch(int code) { return Key::Char(static_cast<std::uint8_t>(code)); }

// Built once on first use and shared by the three tests that follow. An entry must give exactly
// one key without settling, and each shorter beginning of it must still be waiting for more; an
// entry that breaks either rule fails those tests even if its key is right.
const std::vector<SequenceCase>& Sequences() {
  // Some literals are split after the escape because a hex escape takes in every hex digit behind
  // it: "\x1b" "a" is ESC and a letter, whereas joined up it would be read as the single value
  // 0x1BA.
  static const std::vector<SequenceCase> cases = {
      // Cursor keys, normal and application mode.
      {"Up", "\x1b[A", Ext(Scan::kUp)},
      {"Down", "\x1b[B", Ext(Scan::kDown)},
      {"Right", "\x1b[C", Ext(Scan::kRight)},
      {"Left", "\x1b[D", Ext(Scan::kLeft)},
      {"SS3 Up", "\x1bOA", Ext(Scan::kUp)},
      {"SS3 Down", "\x1bOB", Ext(Scan::kDown)},
      {"SS3 Right", "\x1bOC", Ext(Scan::kRight)},
      {"SS3 Left", "\x1bOD", Ext(Scan::kLeft)},
      // Home and End in every form.
      {"CSI H", "\x1b[H", Ext(Scan::kHome)},
      {"CSI F", "\x1b[F", Ext(Scan::kEnd)},
      {"SS3 H", "\x1bOH", Ext(Scan::kHome)},
      {"SS3 F", "\x1bOF", Ext(Scan::kEnd)},
      {"tmux Home", "\x1b[1~", Ext(Scan::kHome)},
      {"tmux End", "\x1b[4~", Ext(Scan::kEnd)},
      {"urxvt Home", "\x1b[7~", Ext(Scan::kHome)},
      {"urxvt End", "\x1b[8~", Ext(Scan::kEnd)},
      {"Ins", "\x1b[2~", Ext(Scan::kInsert)},
      {"Del", "\x1b[3~", Ext(Scan::kDelete)},
      {"PgUp", "\x1b[5~", Ext(Scan::kPageUp)},
      {"PgDn", "\x1b[6~", Ext(Scan::kPageDown)},
      {"Shift+Tab", "\x1b[Z", Ext(Scan::kShiftTab)},
      {"Linux Shift+Tab", "\x1b\t", Ext(Scan::kShiftTab)},
      // Ctrl with the cursor block.
      {"Ctrl+Up", "\x1b[1;5A", Ext(Scan::kCtrlUp)},
      {"Ctrl+Down", "\x1b[1;5B", Ext(Scan::kCtrlDown)},
      {"Ctrl+Right", "\x1b[1;5C", Ext(Scan::kCtrlRight)},
      {"Ctrl+Left", "\x1b[1;5D", Ext(Scan::kCtrlLeft)},
      {"urxvt Ctrl+Up", "\x1bOa", Ext(Scan::kCtrlUp)},
      {"urxvt Ctrl+Down", "\x1bOb", Ext(Scan::kCtrlDown)},
      {"urxvt Ctrl+Right", "\x1bOc", Ext(Scan::kCtrlRight)},
      {"urxvt Ctrl+Left", "\x1bOd", Ext(Scan::kCtrlLeft)},
      {"Ctrl+Home", "\x1b[1;5H", Ext(Scan::kCtrlHome)},
      {"Ctrl+End", "\x1b[1;5F", Ext(Scan::kCtrlEnd)},
      {"urxvt Ctrl+Home", "\x1b[7^", Ext(Scan::kCtrlHome)},
      {"urxvt Ctrl+End", "\x1b[8^", Ext(Scan::kCtrlEnd)},
      {"Ctrl+PgUp", "\x1b[5;5~", Ext(Scan::kCtrlPageUp)},
      {"Ctrl+PgDn", "\x1b[6;5~", Ext(Scan::kCtrlPageDown)},
      {"urxvt Ctrl+PgUp", "\x1b[5^", Ext(Scan::kCtrlPageUp)},
      {"urxvt Ctrl+PgDn", "\x1b[6^", Ext(Scan::kCtrlPageDown)},
      // Other modifiers decoded from their number.
      {"Shift+Left", "\x1b[1;2D", Ext(Scan::kLeft)},
      {"urxvt Shift+Up", "\x1b[a", Ext(Scan::kUp)},
      {"Alt+Up", "\x1b[1;3A", Ext(Scan::kAltUp)},
      {"Ctrl+Shift+Right", "\x1b[1;6C", Ext(Scan::kCtrlRight)},
      {"Ctrl+Alt+Left", "\x1b[1;7D", Ext(Scan::kCtrlLeft)},
      {"Meta+Down", "\x1b[1;9B", Ext(Scan::kAltDown)},
      {"Ctrl+Del", "\x1b[3;5~", Ext(Scan::kCtrlDelete)},
      {"Alt+Ins", "\x1b[2;3~", Ext(Scan::kAltInsert)},
      {"urxvt Shift+Ins", "\x1b[2$", Ext(Scan::kInsert)},
      // Function keys.
      {"F1", "\x1bOP", Ext(Scan::kF1)},
      {"F2", "\x1bOQ", Ext(Scan::kF1 + 1)},
      {"F3", "\x1bOR", Ext(Scan::kF1 + 2)},
      {"F4", "\x1bOS", Ext(Scan::kF1 + 3)},
      {"urxvt F1", "\x1b[11~", Ext(Scan::kF1)},
      {"urxvt F2", "\x1b[12~", Ext(Scan::kF1 + 1)},
      {"urxvt F3", "\x1b[13~", Ext(Scan::kF1 + 2)},
      {"urxvt F4", "\x1b[14~", Ext(Scan::kF1 + 3)},
      {"Linux F1", "\x1b[[A", Ext(Scan::kF1)},
      {"Linux F2", "\x1b[[B", Ext(Scan::kF1 + 1)},
      {"Linux F3", "\x1b[[C", Ext(Scan::kF1 + 2)},
      {"Linux F4", "\x1b[[D", Ext(Scan::kF1 + 3)},
      {"Linux F5", "\x1b[[E", Ext(Scan::kF1 + 4)},
      {"F5", "\x1b[15~", Ext(Scan::kF1 + 4)},
      {"F6", "\x1b[17~", Ext(Scan::kF1 + 5)},
      {"F7", "\x1b[18~", Ext(Scan::kF1 + 6)},
      {"F8", "\x1b[19~", Ext(Scan::kF1 + 7)},
      {"F9", "\x1b[20~", Ext(Scan::kF1 + 8)},
      {"F10", "\x1b[21~", Ext(Scan::kF1 + 9)},
      {"F11", "\x1b[23~", Ext(Scan::kF11)},
      {"F12", "\x1b[24~", Ext(Scan::kF12)},
      {"Shift+F1", "\x1b[1;2P", Ext(Scan::kShiftF1)},
      {"Ctrl+F2", "\x1b[1;5Q", Ext(Scan::kCtrlF1 + 1)},
      {"Alt+F3", "\x1b[1;3R", Ext(Scan::kAltF1 + 2)},
      {"Shift+F5", "\x1b[15;2~", Ext(Scan::kShiftF1 + 4)},
      {"Ctrl+F10", "\x1b[21;5~", Ext(Scan::kCtrlF1 + 9)},
      {"Alt+F11", "\x1b[23;3~", Ext(Scan::kAltF11)},
      {"Ctrl+F12", "\x1b[24;5~", Ext(Scan::kCtrlF12)},
      {"Shift+F12", "\x1b[24;2~", Ext(Scan::kShiftF12)},
      {"konsole Shift+F1", "\x1bO2P", Ext(Scan::kShiftF1)},
      {"konsole Ctrl+F4", "\x1bO5S", Ext(Scan::kCtrlF1 + 3)},
      {"urxvt Ctrl+F1", "\x1b[11^", Ext(Scan::kCtrlF1)},
      {"urxvt Shift+F11", "\x1b[23$", Ext(Scan::kShiftF11)},
      {"urxvt Shift+F12", "\x1b[24$", Ext(Scan::kShiftF12)},
      {"urxvt Ctrl+Shift+F5", "\x1b[15@", Ext(Scan::kCtrlF1 + 4)},
      {"Linux Shift+F3", "\x1b[25~", Ext(Scan::kShiftF1 + 2)},
      {"Linux Shift+F10", "\x1b[34~", Ext(Scan::kShiftF1 + 9)},
      // st while the keypad is in its normal mode: the editing keys come as
      // the VT's editing functions.
      {"st Del", "\x1b[P", Ext(Scan::kDelete)},
      {"st Shift+Del", "\x1b[2K", Ext(Scan::kDelete)},
      {"st Ins", "\x1b[4h", Ext(Scan::kInsert)},
      {"st Shift+Ins", "\x1b[4l", Ext(Scan::kInsert)},
      {"st Ctrl+Ins", "\x1b[L", Ext(Scan::kCtrlInsert)},
      {"st Ctrl+End", "\x1b[J", Ext(Scan::kCtrlEnd)},
      {"st Shift+End", "\x1b[K", Ext(Scan::kEnd)},
      {"st Shift+Home", "\x1b[2J", Ext(Scan::kHome)},
      // foot: Enter, Tab and Esc with modifiers in xterm's form for keys
      // without a sequence of their own.
      {"foot Shift+Enter", "\x1b[27;2;13~", Ch(0x0D)},
      {"foot Ctrl+Enter", "\x1b[27;5;13~", Ch(0x0D)},
      {"foot Alt+Shift+Enter", "\x1b[27;4;13~", Ext(Scan::kAltEnter)},
      {"foot Ctrl+Alt+Enter", "\x1b[27;7;13~", Ch(0x0D)},
      {"foot Ctrl+Tab", "\x1b[27;5;9~", Ext(Scan::kCtrlTab)},
      {"foot Ctrl+Shift+Tab", "\x1b[27;6;9~", Ext(Scan::kCtrlTab)},
      {"foot Alt+Shift+Tab", "\x1b[27;4;9~", Ext(Scan::kAltTab)},
      {"modifyOtherKeys Shift+Tab", "\x1b[27;2;9~", Ext(Scan::kShiftTab)},
      {"foot Shift+Esc", "\x1b[27;2;27~", Ch(0x1B)},
      {"foot Ctrl+Esc", "\x1b[27;5;27~", Ch(0x1B)},
      {"foot Alt+Shift+Esc", "\x1b[27;4;27~", Ext(Scan::kAltEsc)},
      // Alt with a key.
      {"Alt+Q", "\x1bq", Ext(Scan::kAltQ)},
      {"Alt+P", "\x1bp", Ext(Scan::kAltQ + 9)},
      {"Alt+A", "\x1b" "a", Ext(Scan::kAltA)},
      {"Alt+L", "\x1bl", Ext(Scan::kAltA + 8)},
      {"Alt+Z", "\x1bz", Ext(Scan::kAltZ)},
      {"Alt+M", "\x1bm", Ext(Scan::kAltZ + 6)},
      {"Alt+Shift+M", "\x1bM", Ext(Scan::kAltZ + 6)},
      {"Alt+1", "\x1b" "1", Ext(Scan::kAlt1)},
      {"Alt+9", "\x1b" "9", Ext(Scan::kAlt1 + 8)},
      {"Alt+0", "\x1b" "0", Ext(Scan::kAlt1 + 9)},
      {"Alt+-", "\x1b-", Ext(Scan::kAlt1 + 10)},
      {"Alt+=", "\x1b=", Ext(Scan::kAlt1 + 11)},
      {"Alt+!", "\x1b!", Ext(Scan::kAlt1)},
      {"Alt+,", "\x1b,", Ext(Scan::kAltComma)},
      {"Alt+Space", "\x1b ", Ch(' ')},
      {"Alt+Backspace", "\x1b\x7f", Ext(Scan::kAltBackspace)},
      // The keypad in application mode.
      {"keypad Enter", "\x1bOM", Ch(0x0D)},
      {"keypad 0", "\x1bOp", Ch('0')},
      {"keypad 9", "\x1bOy", Ch('9')},
      {"keypad -", "\x1bOm", Ch('-')},
      // Control characters.
      {"Ctrl+\\", "\x1c", Key::Break()},
      {"Linux BREAK", std::string("\xff\x00\x00", 3), Key::Break()},
      {"Ctrl+C", "\x03", Ch(0x03)},
      {"Ctrl+Z", "\x1a", Ch(0x1A)},
      {"Enter", "\r", Ch(0x0D)},
      {"line feed (keypad Enter in tmux, Ctrl+J)", "\n", Ch(0x0D)},
      {"Tab", "\t", Ch(0x09)},
      {"Backspace as DEL", "\x7f", Ch(0x08)},
      {"Backspace as BS", "\x08", Ch(0x08)},
      {"Ctrl+2", std::string(1, '\0'), Ext(Scan::kCtrl2)},
      // UTF-8 into code page 437.
      {"a", "a", Ch('a')},
      {"ä", "\xc3\xa4", Ch(0x84)},
      {"ö", "\xc3\xb6", Ch(0x94)},
      {"ü", "\xc3\xbc", Ch(0x81)},
      {"Ä", "\xc3\x84", Ch(0x8E)},
      {"Ö", "\xc3\x96", Ch(0x99)},
      {"Ü", "\xc3\x9c", Ch(0x9A)},
      {"ß", "\xc3\x9f", Ch(0xE1)},
      {"pi", "\xcf\x80", Ch(0xE3)},
      {"light shade", "\xe2\x96\x91", Ch(0xB0)},
      {"no-break space", "\xc2\xa0", Ch(0xFF)},
  };
  return cases;
}

TEST(KeyDecoderTest, EverySequenceInOnePiece) {
  for (const SequenceCase& c : Sequences()) {
    KeyDecoder decoder;
    decoder.Push(c.bytes);
    // Asked without settling, so a complete sequence must give its key at once. A decoder that
    // waited to see whether more came would answer NeedMore here and delay the key.
    EXPECT_EQ(decoder.Next(), KeyStep(c.key)) << c.what << " " << Printable(c.bytes);
    // Nothing held and then Empty show that the key used up its last byte, with no rest left to
    // turn up as a typed character.
    EXPECT_FALSE(decoder.Holding()) << c.what;
    EXPECT_EQ(decoder.Next().status, Status::Empty) << c.what;
  }
}

TEST(KeyDecoderTest, EverySequenceOneByteAtATime) {
  for (const SequenceCase& c : Sequences()) {
    KeyDecoder decoder;
    // Stops before the last byte, and a sequence of one byte skips the loop. Ctrl+Up, ESC [ 1 ; 5
    // A, has six bytes, so five pushes must each answer NeedMore before the A completes it.
    for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i) {
      decoder.Push(c.bytes.substr(i, 1));
      EXPECT_EQ(decoder.Next().status, Status::NeedMore) << c.what << " after byte " << i;
    }
    decoder.Push(c.bytes.substr(c.bytes.size() - 1));
    EXPECT_EQ(decoder.Next(), KeyStep(c.key)) << c.what << " " << Printable(c.bytes);
    EXPECT_EQ(decoder.Next().status, Status::Empty) << c.what;
  }
}

TEST(KeyDecoderTest, SequencesBackToBackNeedNoWait) {
  std::string all;
  std::vector<DecodeStep> expected;
  for (const SequenceCase& c : Sequences()) {
    all += c.bytes;
    expected.push_back(KeyStep(c.key));
  }
  KeyDecoder decoder;
  decoder.Push(all);
  // An unsettled drain stops at the first NeedMore, so a sequence that waited for its successor,
  // or took a byte from it, would leave the list short or different.
  EXPECT_EQ(Drain(decoder, false), expected);
  EXPECT_FALSE(decoder.Holding());
}

// ESC is both a key and the start of most sequences, so the byte alone decides nothing. Holding
// reports the open question, and the settled call answers it with the Esc key.
TEST(KeyDecoderTest, LoneEscWaitsThenIsEsc) {
  KeyDecoder decoder;
  decoder.Push("\x1b");
  EXPECT_EQ(decoder.Next().status, Status::NeedMore);
  EXPECT_TRUE(decoder.Holding());
  EXPECT_EQ(decoder.Next(true), KeyStep(Ch(0x1B)));
  EXPECT_EQ(decoder.Next(true).status, Status::Empty);
}

TEST(KeyDecoderTest, EscEscIsEscThenStartsAgain) {
  KeyDecoder decoder;
  decoder.Push("\x1b\x1b");
  // The second ESC shows that the first was a key of its own, so that one comes out without
  // settling. The second is held in turn as a possible start, and the [A pushed later makes it Up.
  EXPECT_EQ(decoder.Next(), KeyStep(Ch(0x1B)));
  EXPECT_EQ(decoder.Next().status, Status::NeedMore);
  decoder.Push("[A");
  EXPECT_EQ(decoder.Next(), KeyStep(Ext(Scan::kUp)));
}

TEST(KeyDecoderTest, UnfinishedSequencesSettleAsWhatTheyLookLike) {
  struct Case {
    std::string bytes;
    std::vector<DecodeStep> settled;
  };
  // Two beginnings are also what Alt with a key sends, so ESC [ and ESC O settle as Alt+[ and
  // Alt+O; O is the ninth letter of the Q row, hence kAltQ + 8. Longer beginnings name no key and
  // vanish without a step. An unfinished character or an unfinished FF mark gives one refusal,
  // however many of its bytes came.
  const std::vector<Case> cases = {
      {"\x1b[", {KeyStep(Ext(Scan::kAltLeftBracket))}},   // Alt+[
      {"\x1bO", {KeyStep(Ext(Scan::kAltQ + 8))}},   // Alt+O
      {"\x1b[1;5", {}},                // a cut sequence is dropped
      {"\x1b[[", {}},
      {"\x1bO5", {}},
      {"\xc3", {kRefused}},            // a cut character is refused
      {"\xe2\x82", {kRefused}},
      {std::string("\xff", 1), {kRefused}},
      {std::string("\xff\x00", 2), {kRefused}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.Push(c.bytes);
    // The unsettled call comes first, to show that the beginning is kept open and that settling is
    // what decides it.
    EXPECT_EQ(decoder.Next().status, Status::NeedMore) << Printable(c.bytes);
    EXPECT_EQ(Drain(decoder, true), c.settled) << Printable(c.bytes);
    EXPECT_FALSE(decoder.Holding()) << Printable(c.bytes);
  }
}

TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
  const std::vector<std::string> unknown = {
      "\x1b[?1;2c",         // a device attributes answer
      "\x1b[>0;276;0c",
      "\x1b[200~",          // bracketed paste marks
      "\x1b[201~",
      "\x1b[97;5u",         // CSI u keyboard protocol
      "\x1b[27;5;97~",      // modifyOtherKeys for a key that has a code of its own
      "\x1b[27;5~",         // the form cut short
      "\x1b[27;5;13;1~",    // and overlong
      "\x1b[9~",            // no such key
      "\x1b[2 q",           // intermediate byte
      "\x1b[1;5E",          // keypad 5
      "\x1b[I",             // focus in
      "\x1b[3;999~",        // parameter out of range
      "\x1b[1;2;3A",        // too many parameters
      "\x1bO2x",            // modified keypad
      "\x1b[[Z",            // no Linux F-key
      // '$' ends urxvt's Shift'ed keys only: elsewhere it is an intermediate
      "\x1b[1;2$y", "\x1b[$@", "\x1b[;;;$g", "\x1b[;118;$g", "\x1b[$ @", "\x1b[9$x",
  };
  for (const std::string& sequence : unknown) {
    // The '5' behind the sequence is a probe. A digit is also a parameter byte, so it arrives as a
    // key only if the sequence ended exactly at its final byte, and a byte that leaked out would
    // add a step of its own.
    EXPECT_EQ(DecodeWhole(sequence + "5"), std::vector<DecodeStep>{KeyStep(Ch('5'))}) << Printable(sequence);
  }
}

TEST(KeyDecoderTest, OverlongSequenceIsDroppedUpToItsFinalByte) {
  // The sequence is 805 bytes long: ESC [, 500 digits, ";2", 300 digits and the final m. All of it
  // must vanish, up to and including the m.
  const std::string garbage = "\x1b[" + std::string(500, '1') + ";2" + std::string(300, '3') + "m";
  EXPECT_EQ(DecodeWhole(garbage + "x"), std::vector<DecodeStep>{KeyStep(Ch('x'))});

  // Fed in pieces, with waits between them that are too short to settle.
  KeyDecoder decoder;
  std::vector<DecodeStep> steps;
  for (char c : garbage + "x") {
    decoder.Push(std::string(1, c));
    // Draining after each byte makes the decoder remember across calls that it is inside a
    // sequence it will drop. If it forgot, the digits that follow would come out as typed
    // characters.
    for (const DecodeStep& step : Drain(decoder, false)) steps.push_back(step);
  }
  EXPECT_EQ(steps, std::vector<DecodeStep>{KeyStep(Ch('x'))});

  // A sequence that never ends is given up once the input settles; the next
  // key is a key again.
  KeyDecoder endless;
  endless.Push("\x1b[" + std::string(100, '9'));
  EXPECT_EQ(endless.Next().status, Status::NeedMore);
  // Settling gives Empty rather than a refusal: the unfinished sequence goes without a trace.
  EXPECT_EQ(endless.Next(true).status, Status::Empty);
  // A letter is a valid final byte, so a decoder still skipping would take this one as the end of
  // the old sequence and the keystroke would be lost.
  endless.Push("a");
  EXPECT_EQ(endless.Next(), KeyStep(Ch('a')));
}

TEST(KeyDecoderTest, BrokenSequenceGivesWayToWhatInterruptsIt) {
  // An ESC inside a sequence drops the unfinished part without a step and starts afresh, so only
  // Up comes out.
  EXPECT_EQ(DecodeWhole("\x1b[12\x1b[A"), std::vector<DecodeStep>{KeyStep(Ext(Scan::kUp))});
  // A control byte breaks the sequence off too, and still counts itself, so Ctrl+C gets through a
  // sequence that was cut.
  EXPECT_EQ(DecodeWhole("\x1b[1\x03"), std::vector<DecodeStep>{KeyStep(Ch(0x03))});
  // ESC O is a key in its own right, so a byte that cannot continue it makes it Alt+O instead of
  // dropping it, and Enter follows.
  EXPECT_EQ(DecodeWhole("\x1bO\r"), (std::vector<DecodeStep>{KeyStep(Ext(Scan::kAltQ + 8)), KeyStep(Ch(0x0D))}));
  // Alt is not applied to a character outside ASCII: the ESC comes out as Esc, and ä follows as
  // 0x84.
  EXPECT_EQ(DecodeWhole("\x1b\xc3\xa4"), (std::vector<DecodeStep>{KeyStep(Ch(0x1B)), KeyStep(Ch(0x84))}));
}

// A character code page 437 lacks is a keystroke without a key of its own;
// bytes that are no character are refused.
TEST(KeyDecoderTest, WhatCodePage437LacksIsAKeystrokeWithoutAKey) {
  for (const std::string bytes : {"\xe2\x82\xac",        // euro sign
                                  "\xe4\xb8\xad",        // a CJK ideograph
                                  "\xe2\x98\xba",        // U+263A, a control in the code page
                                  "\xf0\x9f\x98\x80",    // emoji
                                  "\xc2\x85"}) {        // C1 control U+0085
    // One kNoKey stands for the whole character, whether it took two bytes or four, and the x
    // behind it shows that no byte was left over.
    EXPECT_EQ(DecodeWhole(bytes + "x"), (std::vector<DecodeStep>{KeyStep(Ext(Scan::kNoKey)), KeyStep(Ch('x'))}))
        << bytes;
  }
}

TEST(KeyDecoderTest, BytesThatAreNoCharacterAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    // The number of Refused steps the bytes give before the x that the test adds.
    int refusals;
  };
  // Bytes that only look like a character are refused one by one: a surrogate's three bytes give
  // three refusals. The FF forms are the terminal driver's marks under PARMRK and count as one
  // unit: FF FF is a real byte FF, and FF 00 41 reports an error on byte 41, so no 'A' may come
  // out.
  const std::vector<Case> cases = {
      {"lone continuation byte", "\x80", 1},
      {"overlong slash", "\xc0\xaf", 2},
      {"surrogate", "\xed\xa0\x80", 3},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", 4},
      {"lead byte F8", "\xf8", 1},
      {"PARMRK byte FF", "\xff\xff", 1},
      {"PARMRK error on a byte", std::string("\xff\x00\x41", 3), 1},
  };
  for (const Case& c : cases) {
    const std::vector<DecodeStep> steps = DecodeWhole(c.bytes + "x");
    // Ends the test when there are no steps, because back() and end() - 1 below need at least one.
    ASSERT_FALSE(steps.empty()) << c.what;
    EXPECT_EQ(steps.back(), KeyStep(Ch('x'))) << c.what;
    // Everything before the x must be refusals in exactly the expected number, so an extra key or
    // a missing refusal fails.
    EXPECT_EQ(std::vector<DecodeStep>(steps.begin(), steps.end() - 1),
              std::vector<DecodeStep>(static_cast<std::size_t>(c.refusals), kRefused))
        << c.what;
  }
  // A character cut off by a byte that cannot continue it: refused, and the
  // byte is read as itself.
  EXPECT_EQ(DecodeWhole("\xc3" "A"), (std::vector<DecodeStep>{kRefused, KeyStep(Ch('A'))}));
}

TEST(KeyDecoderTest, QuitCharacterOfTheTerminalIsCtrlBreak) {
  KeyDecoder custom(0x07);  // stty quit ^G
  custom.Push("\x07\x1c\x03");
  EXPECT_EQ(Drain(custom, false), (std::vector<DecodeStep>{KeyStep(Key::Break()), KeyStep(Key::Break()),
                                                            KeyStep(Ch(0x03))}));
  // A quit character that an editing key or Ctrl+C sends stays that key.
  for (std::uint8_t quit : {0x03, 0x08, 0x0D, 0x1B, 0x00, 0x7F}) {
    KeyDecoder decoder(quit);
    decoder.Push(std::string(1, static_cast<char>(quit)) + "\x1c");
    const std::vector<DecodeStep> steps = Drain(decoder, true);
    // Two steps are required before the list is indexed. The first may be any step except Break,
    // since each quit value here keeps its own meaning.
    ASSERT_EQ(steps.size(), 2u) << int(quit);
    EXPECT_NE(steps[0], KeyStep(Key::Break())) << int(quit);
    EXPECT_EQ(steps[1], KeyStep(Key::Break())) << int(quit);
  }
}

// ESC [ P is st's Delete, and the Linux console's Pause key, which is
// Ctrl+Break; its modified forms stay xterm's F1.
TEST(KeyDecoderTest, LinuxConsolePauseIsCtrlBreak) {
  KeyDecoder console(kCtrlBackslash, true);
  // The plain form gives Break, while the form with modifier 2 is Shift+F1 and the Delete sequence
  // keeps its meaning, so the console setting changes the plain form alone.
  console.Push("\x1b[P\x1b[1;2P\x1b[3~");
  EXPECT_EQ(Drain(console, false), (std::vector<DecodeStep>{KeyStep(Key::Break()), KeyStep(Ext(Scan::kShiftF1)),
                                                           KeyStep(Ext(Scan::kDelete))}));
  // The same bytes through a decoder without the console setting give Delete.
  EXPECT_EQ(DecodeWhole("\x1b[P"), (std::vector<DecodeStep>{KeyStep(Ext(Scan::kDelete))}));
}

TEST(KeyDecoderTest, ClearForgetsHeldBytesAndSkipping) {
  KeyDecoder decoder;
  decoder.Push("\x1b[1;");
  EXPECT_EQ(decoder.Next().status, Status::NeedMore);
  decoder.Clear();
  EXPECT_FALSE(decoder.Holding());
  // Without the clear this A would be the final byte of the sequence begun above and would not
  // arrive as a character.
  decoder.Push("A");
  EXPECT_EQ(decoder.Next(), KeyStep(Ch('A')));

  // A hundred digits bring the decoder to the state in which it skips an overlong sequence. Clear
  // has to end that state as well as drop held bytes, or the B would be swallowed as the final
  // byte.
  decoder.Push("\x1b[" + std::string(100, '1'));
  EXPECT_EQ(decoder.Next().status, Status::NeedMore);
  decoder.Clear();
  decoder.Push("B");
  EXPECT_EQ(decoder.Next(), KeyStep(Ch('B')));
}

// Random bytes in random pieces give the same keys as in one piece, and
// every byte is used up once the input settles.
TEST(KeyDecoderTest, PiecesDecodeAsTheWhole) {
  // A fixed seed, so that a failing round comes up again on the next run.
  std::mt19937 random(437);
  // The bytes that sequences, characters and marks are built from, so that random strings often
  // form whole or nearly whole ones. The length of 37 must match the literal and be changed along
  // with it; the zero byte is added separately as the 38th.
  const std::string alphabet = std::string("\x1b[O;0123456789~^$@ABCDHFPZaq\x7f\xff\xc3\xa4\xe2\x82\x80\x1c\r", 37) +
                               std::string(1, '\0');
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int length = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < length; ++i) {
      // True for one value in five: about a fifth of the bytes are drawn from the whole range 0 to
      // 255, to reach those the alphabet leaves out.
      const bool anyByte = std::uniform_int_distribution<int>(0, 4)(random) == 0;
      bytes += anyByte ? static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random))
                       : alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    const std::vector<DecodeStep> whole = DecodeWhole(bytes);

    KeyDecoder decoder;
    std::vector<DecodeStep> pieces;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 5)(random);
      // substr shortens the last piece to what is left, so adding the full piece size may carry
      // the index past the end, which simply ends the loop.
      decoder.Push(bytes.substr(at, piece));
      at += piece;
      // Drained unsettled between pieces: settling here would turn a split sequence into a lone
      // Esc or drop it, and the comparison with the whole would no longer hold.
      for (const DecodeStep& step : Drain(decoder, false)) pieces.push_back(step);
    }
    // Settles once, after the last piece, just as the whole input was settled, so what is still
    // held is decided in the same way.
    for (const DecodeStep& step : Drain(decoder, true)) pieces.push_back(step);
    EXPECT_EQ(pieces, whole) << Printable(bytes);
    EXPECT_FALSE(decoder.Holding()) << Printable(bytes);
    EXPECT_EQ(decoder.Next(true).status, Status::Empty) << Printable(bytes);
  }
}

}  // namespace
}  // namespace tarnovik
