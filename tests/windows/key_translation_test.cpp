/*
 * Checks how console key events become PC keystrokes, each either a character in code page 437 or
 * an extended scan code. A table covers events that stand alone, each given to a new translator.
 * The tests after it keep one translator over several events, because a surrogate pair arrives in
 * halves and the translator must remember the first until the second comes.
 */
#include "console/windows/key_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tarnovik {
namespace {

namespace Cs = ControlState;

// Virtual keys and PC scan codes as the console reports them.
constexpr std::uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkAlt = 0x12, kVkCapsLock = 0x14, kVkLeft = 0x25,
                        kVkHome = 0x24, kVkEnd = 0x23, kVkPageUp = 0x21, kVkInsert = 0x2D, kVkDelete = 0x2E,
                        kVkF1 = 0x70, kVkF11 = 0x7A, kVkF12 = 0x7B, kVkTab = 0x09, kVkEnter = 0x0D,
                        kVkEscape = 0x1B, kVkCancel = 0x03, kVkPrintScreen = 0x2C, kVkNumLock = 0x90;

// Builds a key press; the fields are the pressed flag, virtual key, scan code, UTF-16 unit and
// control state, in that order.
KeyEventRecord Down(std::uint16_t vk, std::uint16_t scan, char16_t c, std::uint32_t state = 0) {
  return {true, vk, scan, c, state};
}

// An empty key means that the event gives no keystroke at all. That differs from Extended(kNoKey),
// which is a keystroke, though one without a usable code.
struct Case {
  const char* what;
  KeyEventRecord event;
  std::optional<Key> key;
};

// The cases fix which field of the event decides. With Alt the scan code does: M has 0x32, six
// after Z's 0x2C, hence kAltZ + 6, and "=" has 0x0D, eleven after 1's 0x02, hence kAlt1 + 11.
// Alt+/ keeps its place even where the layout puts "-" on that key. AltGr, reported as right Alt
// with left Ctrl, must yield the layout's character instead of an Alt code. Releases give nothing,
// except that of Alt carrying a character composed on the keypad.
TEST(KeyTranslation, OneEventEachAsThePcGivesIt) {
  const Case cases[] = {
      {"a letter", Down('A', 0x1E, u'a'), Key::Char('a')},
      {"Shift with a letter", Down('A', 0x1E, u'A', Cs::kShift), Key::Char('A')},
      {"a digit", Down('7', 0x08, u'7'), Key::Char('7')},
      {"Enter", Down(kVkEnter, 0x1C, u'\r'), Key::Char(KeyChar::kEnter)},
      {"Ctrl+Enter, LF", Down(kVkEnter, 0x1C, u'\n', Cs::kLeftCtrl), Key::Char('\n')},
      {"Esc", Down(kVkEscape, 0x01, 0x1B), Key::Char(KeyChar::kEsc)},
      {"Esc without its character (Wine)", Down(kVkEscape, 0x01, 0), Key::Char(KeyChar::kEsc)},
      {"Backspace", Down(0x08, 0x0E, u'\b'), Key::Char(KeyChar::kBackspace)},
      {"Tab", Down(kVkTab, 0x0F, u'\t'), Key::Char(KeyChar::kTab)},
      {"Shift+Tab", Down(kVkTab, 0x0F, u'\t', Cs::kShift), Key::Extended(Scan::kShiftTab)},
      {"Ctrl+Tab", Down(kVkTab, 0x0F, u'\t', Cs::kRightCtrl), Key::Extended(Scan::kCtrlTab)},
      {"Ctrl+C with processed input off", Down('C', 0x2E, 0x03, Cs::kLeftCtrl), Key::Char(KeyChar::kCtrlC)},
      {"Ctrl+2", Down('2', 0x03, 0, Cs::kLeftCtrl), Key::Extended(Scan::kCtrl2)},
      {"Ctrl+Shift+2, Ctrl+@", Down('2', 0x03, 0, Cs::kLeftCtrl | Cs::kShift), Key::Extended(Scan::kCtrl2)},
      {"Left", Down(kVkLeft, 0x4B, 0), Key::Extended(Scan::kLeft)},
      {"Shift+Left", Down(kVkLeft, 0x4B, 0, Cs::kShift), Key::Extended(Scan::kLeft)},
      {"Ctrl+Left", Down(kVkLeft, 0x4B, 0, Cs::kLeftCtrl), Key::Extended(Scan::kCtrlLeft)},
      {"Alt+Left", Down(kVkLeft, 0x4B, 0, Cs::kLeftAlt), Key::Extended(Scan::kAltLeft)},
      {"Home", Down(kVkHome, 0x47, 0), Key::Extended(Scan::kHome)},
      {"Ctrl+End", Down(kVkEnd, 0x4F, 0, Cs::kRightCtrl), Key::Extended(Scan::kCtrlEnd)},
      {"Ctrl+PgUp", Down(kVkPageUp, 0x49, 0, Cs::kLeftCtrl), Key::Extended(Scan::kCtrlPageUp)},
      {"Ins", Down(kVkInsert, 0x52, 0), Key::Extended(Scan::kInsert)},
      {"Del", Down(kVkDelete, 0x53, 0), Key::Extended(Scan::kDelete)},
      {"F1", Down(kVkF1, 0x3B, 0), Key::Extended(Scan::kF1)},
      {"Shift+F1", Down(kVkF1, 0x3B, 0, Cs::kShift), Key::Extended(Scan::kShiftF1)},
      {"Ctrl+F1", Down(kVkF1, 0x3B, 0, Cs::kLeftCtrl), Key::Extended(Scan::kCtrlF1)},
      {"Alt+F1", Down(kVkF1, 0x3B, 0, Cs::kLeftAlt), Key::Extended(Scan::kAltF1)},
      {"F11", Down(kVkF11, 0x57, 0), Key::Extended(Scan::kF11)},
      {"Alt+F12", Down(kVkF12, 0x58, 0, Cs::kRightAlt), Key::Extended(Scan::kAltF12)},
      {"Ctrl+PrtSc", Down(kVkPrintScreen, 0x37, 0, Cs::kLeftCtrl), Key::Extended(Scan::kCtrlPrtSc)},
      {"Alt+A", Down('A', 0x1E, u'a', Cs::kLeftAlt), Key::Extended(Scan::kAltA)},
      {"Alt+Q", Down('Q', 0x10, u'q', Cs::kLeftAlt), Key::Extended(Scan::kAltQ)},
      {"Alt+M", Down('M', 0x32, u'm', Cs::kLeftAlt), Key::Extended(Scan::kAltZ + 6)},
      {"Alt+1", Down('1', 0x02, u'1', Cs::kLeftAlt), Key::Extended(Scan::kAlt1)},
      {"Alt+=", Down(0xBB, 0x0D, u'=', Cs::kLeftAlt), Key::Extended(Scan::kAlt1 + 11)},
      {"Alt+/ by its key, not its character", Down(0xBD, 0x35, u'-', Cs::kLeftAlt), Key::Extended(Scan::kAltSlash)},
      {"Alt+Enter", Down(kVkEnter, 0x1C, u'\r', Cs::kLeftAlt), Key::Extended(Scan::kAltEnter)},
      {"Alt+Esc", Down(kVkEscape, 0x01, 0, Cs::kLeftAlt), Key::Extended(Scan::kAltEsc)},
      {"Alt+Space", Down(0x20, 0x39, u' ', Cs::kLeftAlt), Key::Char(' ')},
      {"AltGr+Q, @ on a German layout", Down('Q', 0x10, u'@', Cs::kRightAlt | Cs::kLeftCtrl), Key::Char('@')},
      {"ä", Down(0xDE, 0x28, u'\u00e4'), Key::Char(0x84)},
      {"ß", Down(0xDB, 0x0C, u'\u00df'), Key::Char(0xE1)},
      {"€, which code page 437 lacks", Down(0, 0, u'\u20ac'), Key::Extended(Scan::kNoKey)},
      {"Shift alone", Down(kVkShift, 0x2A, 0, Cs::kShift), std::nullopt},
      {"Ctrl alone", Down(kVkControl, 0x1D, 0, Cs::kLeftCtrl), std::nullopt},
      {"Alt alone", Down(kVkAlt, 0x38, 0, Cs::kLeftAlt), std::nullopt},
      {"Caps Lock", Down(kVkCapsLock, 0x3A, 0), std::nullopt},
      {"Num Lock", Down(kVkNumLock, 0x45, 0), std::nullopt},
      {"Ctrl+Break's key event: the control event is the keystroke", Down(kVkCancel, 0x46, 0, Cs::kLeftCtrl),
       std::nullopt},
      {"a release", KeyEventRecord{false, 'A', 0x1E, u'a', 0}, std::nullopt},
      {"Alt released with a character typed on the keypad", KeyEventRecord{false, kVkAlt, 0x38, u'\u00fc', 0},
       Key::Char(0x81)},
  };
  for (const Case& c : cases) {
    // A new translator for each case, so that no state left by one event can affect the next and
    // the order of the table doesn't matter.
    KeyTranslator translator;
    EXPECT_EQ(translator.Translate(c.event), c.key) << c.what;
  }
}

// The halves follow from UTF-16: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give 0xD83D
// and whose lower ten bits 0x200 give 0xDE00. Code page 437 lacks the character, so the whole pair
// comes out as one kNoKey, not two.
TEST(KeyTranslation, SurrogatePairIsOneKeystroke) {
  KeyTranslator translator;
  // U+1F600 arrives as two events, one for each half.
  EXPECT_EQ(translator.Translate(Down(0, 0, 0xD83D)), std::nullopt);
  // Completing the pair also uses up the stored half, so the same translator can start afresh with
  // the next pair.
  EXPECT_EQ(translator.Translate(Down(0, 0, 0xDE00)), Key::Extended(Scan::kNoKey));
  // Its releases between the halves leave the pair whole.
  EXPECT_EQ(translator.Translate(Down(0, 0, 0xD83D)), std::nullopt);
  // A console sends a release for each press, so this one comes between the halves in ordinary
  // typing; it must neither give a keystroke nor discard the stored half.
  EXPECT_EQ(translator.Translate(KeyEventRecord{false, 0, 0, 0xD83D, 0}), std::nullopt);
  EXPECT_EQ(translator.Translate(Down(0, 0, 0xDE00)), Key::Extended(Scan::kNoKey));
}

// The steps share one translator, and each ends with no half pending, so the next begins from a
// clean state. Were a stale first half kept, the lone 0xDE00 would wrongly complete a pair and
// return kNoKey.
TEST(KeyTranslation, HalfOfASurrogatePairAloneGivesNothing) {
  KeyTranslator translator;
  EXPECT_EQ(translator.Translate(Down(0, 0, 0xDE00)), std::nullopt) << "a second half alone";
  // A first half dropped with the type-ahead: its second half is alone.
  EXPECT_EQ(translator.Translate(Down(0, 0, 0xD83D)), std::nullopt);
  // Reset has to forget the stored half as well, or a key typed later could be joined to input
  // already thrown away.
  translator.Reset();
  EXPECT_EQ(translator.Translate(Down(0, 0, 0xDE00)), std::nullopt) << "after Reset";
  // A first half followed by a character: the character, and no pair after.
  EXPECT_EQ(translator.Translate(Down(0, 0, 0xD83D)), std::nullopt);
  // The stray half gives no keystroke of its own and doesn't hold back the letter.
  EXPECT_EQ(translator.Translate(Down('B', 0x30, u'b')), Key::Char('b'));
  EXPECT_EQ(translator.Translate(Down(0, 0, 0xDE00)), std::nullopt) << "after a character";
}

}  // namespace
}  // namespace tarnovik
