/*
 * Drives the line editor one key at a time, with no console. Each table case applies its keys in
 * turn to one EntryLine through ApplyKey, adds up the bells the steps report, and compares the
 * final text, cursor and insert mode. Keys that end the entry are checked apart, on lines set up
 * directly, because the table loop demands that no key ends it.
 */
#include "dialogue/line_editor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "support/console/keys.h"

namespace tarnovik {
namespace {

struct EditCase {
  // Serves as the failure text and, with other characters turned into underscores, as the test's
  // name. Two cases must still differ after that, since GoogleTest rejects duplicate names.
  const char* name;
  std::vector<Key> keys;
  std::string text;
  // Counts the characters left of the cursor: 0 is the start, and 3 is behind the last character
  // of "abc".
  int cursor;
  bool insert;
  int bells;
};

// Named by what it shows, not by its bytes, in the test's listing.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// 255 characters make a full line, and a Tab from 250 would reach 256. Both strings stand ahead of
// kCases because its initialisers copy them, and these objects are initialised in order of
// definition.
const std::string k255(255, 'a');
const std::string k250(250, 'a');

// Every case starts from an empty line in overwrite mode. In "12 abc  de" words start at 0, 3 and
// 8, where Ctrl+Left stops; in "1.5e3" the point ends a word, so Ctrl+Right stops at 2. Left,
// Ctrl+Right and Esc switch insert off, while Backspace and Tab keep it. A key that would pass 255
// characters rings once and changes nothing: the Tab from 250 needs six blanks and places none.
const EditCase kCases[] = {
    {"typing places characters", Keys({"abc"}), "abc", 3, false, 0},
    {"overwrite replaces", Keys({"abc", kHome, "X"}), "Xbc", 1, false, 0},
    {"insert moves the rest right", Keys({"abc", kHome, kIns, "X"}), "Xabc", 1, true, 0},
    {"Ins switches back", Keys({"abc", kHome, kIns, kIns, "X"}), "Xbc", 1, false, 0},
    {"Left switches insert off", Keys({"abc", kIns, kLeft, "X"}), "abX", 3, false, 0},
    {"Left at the start stays", Keys({"a", kLeft, kLeft}), "a", 0, false, 0},
    {"Right moves", Keys({"ab", kHome, kIns, kRight}), "ab", 1, false, 0},
    {"Right at the end appends a blank", Keys({"ab", kRight}), "ab ", 3, false, 0},
    {"Home and End", Keys({"abc", kHome, kEnd, kIns, kHome}), "abc", 0, false, 0},
    {"Backspace deletes left", Keys({"abc", kBackspace}), "ab", 2, false, 0},
    {"Backspace mid-line", Keys({"abc", kLeft, kBackspace}), "ac", 1, false, 0},
    {"Backspace at the start deletes under", Keys({"abc", kHome, kBackspace}), "bc", 0, false, 0},
    {"Backspace on an empty line", Keys({kBackspace}), "", 0, false, 0},
    {"Backspace keeps insert mode", Keys({kIns, "ab", kBackspace}), "a", 1, true, 0},
    {"Del deletes under", Keys({"abc", kLeft, kLeft, kDel}), "ac", 1, false, 0},
    {"Del at the end", Keys({"abc", kDel}), "abc", 3, false, 0},
    {"Ctrl+End erases to the end", Keys({"abcdef", kHome, kRight, kRight, kIns, kCtrlEnd}), "ab", 2, false, 0},
    {"Esc erases the line", Keys({kIns, "abc", kEsc}), "", 0, false, 0},
    {"Esc then typing", Keys({"abc", kEsc, "d"}), "d", 1, false, 0},
    {"Ctrl+Left to the last word", Keys({"12 abc  de", kCtrlLeft}), "12 abc  de", 8, false, 0},
    {"Ctrl+Left twice", Keys({"12 abc  de", kCtrlLeft, kCtrlLeft}), "12 abc  de", 3, false, 0},
    {"Ctrl+Left to the start", Keys({"12 abc  de", kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft}),
     "12 abc  de", 0, false, 0},
    {"Ctrl+Right to the next word", Keys({"12 abc  de", kHome, kCtrlRight}), "12 abc  de", 3, false, 0},
    {"Ctrl+Right to the end", Keys({"12 abc  de", kHome, kCtrlRight, kCtrlRight, kCtrlRight}),
     "12 abc  de", 10, false, 0},
    {"Ctrl+Right stops at punctuation words", Keys({"1.5e3", kHome, kCtrlRight}), "1.5e3", 2, false, 0},
    {"Ctrl+Right switches insert off", Keys({"ab cd", kHome, kIns, kCtrlRight, "X"}), "ab Xd", 4,
     false, 0},
    {"Tab to the next multiple of 8", Keys({"ab", kTab}), "ab      ", 8, false, 0},
    {"Tab on an empty line", Keys({kTab}), "        ", 8, false, 0},
    {"Tab from a multiple of 8", Keys({"abcdefgh", kTab}), "abcdefgh        ", 16, false, 0},
    {"Tab overwrites", Keys({"abcdefghij", kHome, kTab}), "        ij", 8, false, 0},
    {"Tab inserts", Keys({"ab", kHome, kIns, kTab}), "        ab", 8, true, 0},
    {"function keys do nothing", Keys({"1", kF1, kF12, kAltF4}), "1", 1, false, 0},
    {"keys without a function ring",
     Keys({"1", kUp, kDown, kPageUp, kPageDown, kShiftTab, kCtrlHome, kAltA}), "1", 1, false, 7},
    {"control characters ring", Keys({Key::Char(1), Key::Char(0x1A), "2"}), "2", 1, false, 2},
    {"code page 437 characters are placed", Keys({"\x81\xE1\xFF"}), "\x81\xE1\xFF", 3, false, 0},
    {"a 256th character is refused", Keys({k255, "b"}), k255, 255, false, 1},
    {"overwriting a full line is allowed", Keys({k255, kHome, "b"}), "b" + k255.substr(1), 1, false, 0},
    {"inserting into a full line is refused", Keys({k255, kHome, kIns, "b"}), k255, 0, true, 1},
    {"Right at the end of a full line is refused", Keys({k255, kRight}), k255, 255, false, 1},
    {"a Tab past the limit is refused whole", Keys({k250, kTab}), k250, 250, false, 1},
    {"a Tab up to the limit", Keys({std::string(247, 'a'), kTab}), std::string(247, 'a') + " ", 248,
     false, 0},
};

class EditLineKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditLineKeys, LeaveTheLineAsExpected) {
  const EditCase& c = GetParam();
  EntryLine line;
  int bells = 0;
  for (const Key& key : c.keys) {
    const EditStep step = ApplyKey(line, key);
    // Once a key had ended the entry, the remaining keys would prove nothing, so the case stops
    // here.
    ASSERT_EQ(step.end, EditEnd::None);
    bells += step.bell ? 1 : 0;
  }
  EXPECT_EQ(line.text, c.text);
  EXPECT_EQ(line.cursor, c.cursor);
  EXPECT_EQ(line.insert, c.insert);
  EXPECT_EQ(bells, c.bells);
}

INSTANTIATE_TEST_SUITE_P(Table, EditLineKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                           std::string name;
                           // isalnum is undefined for negative char values, hence the cast.
                           // "Ctrl+End" becomes "Ctrl_End".
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(EditLineEnds, EnterEndsWhereverTheCursorIsAndSwitchesInsertOff) {
  // The cursor stands at 1, yet Enter must keep all of "123" rather than cut it there.
  EntryLine line{"123", 1, true};
  const EditStep step = ApplyKey(line, kEnter);
  EXPECT_EQ(step.end, EditEnd::Enter);
  EXPECT_EQ(line.text, "123");
  EXPECT_FALSE(line.insert);
}

TEST(EditLineEnds, CtrlCAndCtrlBreakInterrupt) {
  EntryLine line{"12", 2, false};
  EXPECT_EQ(ApplyKey(line, kCtrlC).end, EditEnd::Interrupt);
  // The first interrupt leaves the line as it was, so the same line can take the second key.
  EXPECT_EQ(ApplyKey(line, kBreak).end, EditEnd::Interrupt);
  EXPECT_EQ(line.text, "12");
}

}  // namespace
}  // namespace tarnovik
