/*
 * Checks the line entry from two sides. The first tests queue keys, let EditLine work on the
 * in-memory screen, and compare the returned line with the rows and the cursor it leaves. The
 * RedirectedEntry tests feed bytes through standard input to AskDigitCount, which asks again until
 * a line is accepted, and compare what reaches standard output. Both build on InMemoryRun, whose
 * setup turns the end of a run into an exception.
 */
#include "dialogue/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialogue/digit_count.h"
#include "support/console/keys.h"
#include "support/dialogue/conversion_table.h"
#include "support/dialogue/run_fixture.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

namespace tarnovik {
namespace {

namespace expected = testing::expected;

// The prompt takes 17 of the 80 columns, and the expected positions rest on that: typing starts in
// column 18, and 63 characters fill the rest of the row.
const std::string kPrompt{expected::prompt};
// A line not accepted, as redirected output shows it: its own line end, an
// empty line, the message if any, the request to correct it and the prompt
// again.
std::string NotAccepted(std::string_view message = {}) {
  std::string shown = "\r\n\r\n";
  if (!message.empty()) shown.append(message).append("\r\n");
  // The last line end is that of the accepted line after the repeated prompt, so the text fits
  // exactly one refusal followed by a success.
  return shown.append(expected::correctTheEntry).append("\r\n") + kPrompt + "\r\n";
}

class EntryTest : public InMemoryRun {
 protected:
  EntryTest() {
    console.SetColours(10, 4);
    console.Clear();
  }

  // The prompt on `row`, then the line typed with `keys`.
  std::string Edit(int row, const std::vector<Key>& keys) {
    console.MoveToRow(row);
    console.Print(kPrompt, false);
    // All keys are queued before EditLine starts, so a list has to hold the "\r" that ends the
    // line.
    console.keys().Type(keys);
    EntryKeys entryKeys(console);
    return EditLine(console, entryKeys);
  }
};

TEST_F(EntryTest, EditsShowAtTheirPlace) {
  // Home and Del turn abcd into bcd, Ins lets XY push in before it, and End with Backspace takes
  // the d: XYbc, with the cursor 4 columns past 18.
  EXPECT_EQ(Edit(1, Keys({"abcd", kHome, kDel, kIns, "XY", kEnd, kBackspace, "\r"})), "XYbc");
  EXPECT_EQ(Row(1), Padded(kPrompt + "XYbc"));
  EXPECT_EQ(console.Position(), (ScreenPosition{1, 22}));
}

TEST_F(EntryTest, ErasedCharactersLeaveBlanks) {
  EXPECT_EQ(Edit(1, Keys({"12345", kLeft, kLeft, kLeft, kCtrlEnd, "\r"})), "12");
  EXPECT_EQ(Row(1), Padded(kPrompt + "12"));
  EXPECT_EQ(console.Position(), (ScreenPosition{1, 20}));
}

TEST_F(EntryTest, LineEndAfterEnterIsIssuedFromTheCursorsRow) {
  Edit(1, Keys({"123", kHome, "\r"}));
  EXPECT_EQ(console.Position(), (ScreenPosition{1, 18}));
}

TEST_F(EntryTest, LongLineContinuesInColumnOneOfTheNextRow) {
  EXPECT_EQ(Edit(1, Keys({std::string(100, '7'), "\r"})), std::string(100, '7'));
  EXPECT_EQ(Row(1), kPrompt + std::string(63, '7'));
  EXPECT_EQ(Row(2), Padded(std::string(37, '7')));
  EXPECT_EQ(console.Position(), (ScreenPosition{2, 38}));
}

TEST_F(EntryTest, TheLongestLineTakesFourRowsAndA256thCharacterRings) {
  // 63 + 80 + 80 + 32 = 255 characters fill rows 1 to 4; the 256th is dropped with one bell.
  EXPECT_EQ(Edit(1, Keys({std::string(256, '1'), "\r"})), std::string(255, '1'));
  EXPECT_EQ(console.Bells(), 1);
  EXPECT_EQ(Row(3), std::string(80, '1'));
  EXPECT_EQ(Row(4), Padded(std::string(32, '1')));
  EXPECT_EQ(Row(5), Padded(""));
}

TEST_F(EntryTest, LineOnTheLastRowScrollsAsItGrows) {
  console.MoveToRow(1);
  console.Print("top", true);
  // A second row is needed while row 25 has to stay blank, so the screen scrolls and the prompt
  // moves from row 24 to 23.
  EXPECT_EQ(Edit(24, Keys({std::string(70, 'a'), "\r"})), std::string(70, 'a'));
  EXPECT_EQ(Row(23), kPrompt + std::string(63, 'a'));
  EXPECT_EQ(Row(24), Padded(std::string(7, 'a')));
  EXPECT_EQ(Row(25), Padded(""));
  EXPECT_EQ(console.Position(), (ScreenPosition{24, 8}));
}

TEST_F(EntryTest, DeletingOnAScrolledLineRedrawsItsOwnRows) {
  // After the scroll the line starts on row 23, so Home must lead there; the 70 - 2 = 68
  // characters split into 63 and 5.
  Edit(24, Keys({std::string(70, 'a'), kHome, kDel, kDel, "\r"}));
  EXPECT_EQ(Row(23), kPrompt + std::string(63, 'a'));
  EXPECT_EQ(Row(24), Padded(std::string(5, 'a')));
  EXPECT_EQ(console.Position(), (ScreenPosition{23, 18}));
}

TEST_F(EntryTest, CursorAtTheStartOfRow25ScrollsTheScreen) {
  // 63 characters end exactly at column 80; the cursor's next place would be row 25, so the scroll
  // comes without a 64th character being typed.
  Edit(24, Keys({std::string(63, 'b'), "\r"}));
  EXPECT_EQ(Row(23), kPrompt + std::string(63, 'b'));
  EXPECT_EQ(Row(24), Padded(""));
  EXPECT_EQ(Row(25), Padded(""));
  EXPECT_EQ(console.Position(), (ScreenPosition{24, 1}));
}

TEST_F(EntryTest, EchoStaysOnTheScreenWhenStdoutIsRedirected) {
  console.streams().stdoutIsConsole = false;
  console.keys().Type(Keys({"42\r"}));
  EntryKeys entryKeys(console);
  EXPECT_EQ(EditLine(console, entryKeys), "42");
  EXPECT_EQ(Row(1), Padded("42"));
  EXPECT_EQ(console.streams().stdoutBytes, "");
}

// Standard input redirected: the entry reads bytes as typed.
class RedirectedEntry : public EntryTest {
 protected:
  RedirectedEntry() {
    console.streams().stdinIsConsole = false;
    console.streams().stdoutIsConsole = false;
  }
  std::int32_t Ask(const std::string& input) {
    console.streams().stdinBytes = input;
    return AskDigitCount(console);
  }
};

TEST_F(RedirectedEntry, CarriageReturnLineFeedOrEitherAloneEndsTheLine) {
  EXPECT_EQ(Ask("100\r"), 100);
  EXPECT_EQ(Ask("101\n"), 101);
  EXPECT_EQ(Ask("102\r\n"), 102);
}

TEST_F(RedirectedEntry, LineFeedAfterCarriageReturnIsDroppedEvenAcrossAttempts) {
  // Were the line feed taken as an empty line, the answer would be 0, as the next test shows, and
  // not 7.
  EXPECT_EQ(Ask("abc\r\n7\r\n"), 7);
  EXPECT_EQ(console.streams().stdoutBytes, kPrompt + NotAccepted());
}

TEST_F(RedirectedEntry, TwoLineFeedsAreTwoLines) {
  EXPECT_EQ(Ask("abc\n\n"), 0);
}

TEST_F(RedirectedEntry, EditingBytesActAsTheirKeys) {
  EXPECT_EQ(Ask("19\b2\t\r"), 12);  // Backspace, then a Tab of blanks
}

TEST_F(RedirectedEntry, EndOfInputInsideTheLineEndsTheRunWithItsReport) {
  console.streams().stdinBytes = "12";
  EXPECT_THROW(AskDigitCount(console), testing::RunEnded);
  EXPECT_EQ(console.streams().stdoutBytes,
            kPrompt + testing::RedirectedReport(expected::pastEndOfInput, "1A05:02D1"));
}

TEST_F(RedirectedEntry, CtrlCByteInterruptsWithoutAKeyWait) {
  // The literal is split because a hex escape takes all hex digits that follow: in one piece, 99
  // would become part of \x03.
  console.streams().stdinBytes = "12\x03" "99\r";
  EXPECT_THROW(AskDigitCount(console), testing::RunEnded);
  EXPECT_EQ(console.streams().stdoutBytes, kPrompt + std::string(expected::interrupted));
}

// Every row of the conversion table, typed through redirected standard input.
TEST_F(RedirectedEntry, EveryRowOfTheConversionTable) {
  for (const testing::ConversionCase& row : testing::ConversionTable()) {
    console.streams().stdoutBytes.clear();
    if (row.outcome == DigitCountParse::Outcome::Value) {
      EXPECT_EQ(Ask(std::string(row.line) + "\r"), row.value) << row.line;
      EXPECT_EQ(console.streams().stdoutBytes, kPrompt + "\r\n") << row.line;
      continue;
    }
    // A failed line is followed by 5: the entry must ask again and take that.
    EXPECT_EQ(Ask(std::string(row.line) + "\r5\r"), 5) << row.line;
    EXPECT_EQ(console.streams().stdoutBytes, kPrompt + NotAccepted(row.message)) << row.line;
  }
}

}  // namespace
}  // namespace tarnovik
