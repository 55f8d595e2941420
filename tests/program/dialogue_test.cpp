// The dialogue on a terminal: the title in colour, the entry and its editing
// through the keys' escape sequences, the listing, the failure reports, the bell.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>

#include "support/pty/program_run.h"
#include "support/texts/report_line.h"

namespace tarnovik::terminal_tests {
namespace {

TEST_F(TerminalRunTest, TitleScreenInColour) {
  PtySession& session = Start();
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  const VtermScreen& screen = session.screen();
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(Trimmed(screen, row), testing::expected::TitleScreenRow(row)) << "row " << row;
  ExpectRed(screen, 25, 80);
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.Bells(), 0);
  // Looks at the raw bytes, since the parsed screen does not show how a colour was asked for:
  // reset, bright green on red, in one sequence.
  EXPECT_NE(session.Output().find("\x1b[0;92;41m"), std::string::npos);
}

TEST_F(TerminalRunTest, SixtyDigitsAndTheTerminalLeftAsFound) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(screen.CursorRow(), 1);
  // Column 18 is where the entry's first character goes, the base for the columns in the editing
  // test.
  EXPECT_EQ(screen.CursorColumn(), 18);
  session.Type("60\r");
  // Row 8 holds the closing time stamp, below everything else the listing shows; once it is up,
  // the rows above can be compared.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 8)); }))
      << Trimmed(screen, 8);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "60");
  EXPECT_TRUE(IsTimeStamp(Trimmed(screen, 2))) << Trimmed(screen, 2);
  EXPECT_EQ(Trimmed(screen, 3), "");
  EXPECT_EQ(Trimmed(screen, 4), kResultHead);
  EXPECT_EQ(Trimmed(screen, 5), kSixtyFirstLine);
  EXPECT_EQ(Trimmed(screen, 6), kSixtyLastLine);
  EXPECT_EQ(Trimmed(screen, 7), "");
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(Trimmed(screen, row), "") << row;
  ExpectRed(screen, 25, 80);
  EXPECT_FALSE(screen.CursorVisible());  // hidden at the final wait
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  // The listing stays on the screen.
  EXPECT_EQ(Trimmed(screen, 6), kSixtyLastLine);
  ExpectLeftAsFound(session, 9);
}

TEST_F(TerminalRunTest, EditingThroughEscapeSequences) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  constexpr int underline = VTERM_PROP_CURSORSHAPE_UNDERLINE, block = VTERM_PROP_CURSORSHAPE_BLOCK;
  struct Step {
    std::string keys;
    std::string line;  // the entry after the keys
    int column;
    int shape;
    const char* what;
  };
  // Each step starts from what the one before left, so their order matters. After 1234 the cursor
  // is at 18 + 4 = 22, two Lefts put it on the 3 at 20, and the inserted 9 moves it to 21; Home
  // then ends insertion, as the underline shows. Ctrl+Left goes to 23, where 56 starts, then to
  // 18. The ä is two bytes but one column. The blank added at the end shows only in column 26. The
  // literal is split before the 6, which \xa4 would otherwise take in as a hex digit.
  const Step steps[] = {
      {"1234", "1234", 22, underline, "typing"},
      {kLeft + kLeft, "1234", 20, underline, "Left Left"},
      {kInsert, "1234", 20, block, "Ins"},
      {"9", "12934", 21, block, "9 inserted"},
      {kHome, "12934", 18, underline, "Home"},
      {kDelete, "2934", 18, underline, "Del"},
      {kEnd, "2934", 22, underline, "End"},
      {" 56", "2934 56", 25, underline, "blank and digits"},
      {kCtrlLeft, "2934 56", 23, underline, "Ctrl+Left"},
      {kCtrlLeft, "2934 56", 18, underline, "Ctrl+Left again"},
      {kCtrlRight, "2934 56", 23, underline, "Ctrl+Right"},
      {"\xc3\xa4", "2934 \xc3\xa4" "6", 24, underline, "the letter ä over the 5, in UTF-8"},
      {kRight + kRight, "2934 \xc3\xa4" "6", 26, underline, "Right Right: at the end it appends a blank"},
  };
  for (const Step& step : steps) {
    session.Type(step.keys);
    // Text, column and shape must match at one moment: output may arrive in pieces, and separate
    // checks could catch a half-drawn state.
    ASSERT_TRUE(session.WaitFor([&](const VtermScreen& s) {
      return Trimmed(s, 1) == kPrompt + step.line && s.CursorColumn() == step.column && s.CursorShape() == step.shape;
    })) << step.what << ": \"" << Trimmed(screen, 1) << "\" cursor at " << screen.CursorColumn();
    EXPECT_TRUE(screen.CursorVisible()) << step.what;
  }
  EXPECT_EQ(screen.Bells(), 0);
  session.Type("\r");
  ASSERT_TRUE(session.WaitForRow(4, kPrompt));
  EXPECT_EQ(Trimmed(screen, 3), kCorrect);
  // Ctrl+C as its raw byte. A fatal failure inside the helper would leave only the helper, so the
  // wrapper is needed to stop this test too.
  session.Type("\x03");
  ASSERT_NO_FATAL_FAILURE(AnswerReportWait(session, 5, "q"));
  ExpectLeftAsFound(session, 6);
}

TEST_F(TerminalRunTest, EntryFailureLayouts) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("abc\r");
  ASSERT_TRUE(session.WaitForRow(4, kPrompt));
  session.Type("99999999999\r");
  ASSERT_TRUE(session.WaitForRow(8, kPrompt));
  session.Type("40000%\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return PromptWaiting(s, 12); }));
  // The entry, a blank row and kCorrect take three rows, so the second prompt is in row 4; a
  // message adds a fourth, which puts the later prompts in rows 8 and 12.
  const std::string expected[] = {
      kPrompt + "abc", "", kCorrect,
      kPrompt + "99999999999", "", std::string(testing::expected::overflow), kCorrect,
      kPrompt + "40000%", "", std::string(testing::expected::typeMismatch), kCorrect,
      kTrimmedPrompt,
  };
  for (int row = 1; row <= 12; ++row) EXPECT_EQ(Trimmed(screen, row), expected[row - 1]) << "row " << row;
  ExpectRed(screen, 25, 80);
  EXPECT_EQ(screen.CursorRow(), 12);
  EXPECT_EQ(screen.CursorColumn(), 18);
}

TEST_F(TerminalRunTest, ListingOf2000DigitsScrollsWithRow25Blank) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("2000\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 23)); }))
      << Trimmed(screen, 23);
  // 501 groups: 33 full lines and one of 6, an empty row, the time stamp.
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(Trimmed(screen, row).size(), 75u) << "row " << row;
  EXPECT_EQ(Trimmed(screen, 21).size(), 30u);
  EXPECT_EQ(Trimmed(screen, 22), "");
  EXPECT_EQ(Trimmed(screen, 24), "");
  EXPECT_EQ(Trimmed(screen, 25), "");
  ExpectRed(screen, 25, 80);
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  ExpectLeftAsFound(session, 24);
}

TEST_F(TerminalRunTest, SecondKeyTypedAtTheTitleIsTheEntrysFirst) {
  PtySession& session = Start();
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  // F5 has to be taken whole: bytes of its sequence left in the queue would come before the 7 in
  // the entry.
  session.Type("\x1b[15~" "7");  // F5 ends the wait, the 7 stays queued
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "7"));
  EXPECT_EQ(Trimmed(session.screen(), 1), kPrompt + "7");
}

// The final wait takes one key; what was typed behind it is left in the
// terminal's queue for the shell that reads next.
TEST(TerminalShellTest, KeysTypedBehindTheFinalWaitsKeyAreLeftForTheShell) {
  PtyOptions options;
  // bash sets $0 to the argument after the command string, here the program, and runs read once it
  // has ended. read takes two characters or gives up after 10 seconds, and the period behind $rest
  // shows where they stop.
  options.arguments = {"-c", "\"$0\"; read -r -t 10 -n 2 rest; echo \"NEXT=$rest.\"", TARNOVIK_PROGRAM};
  PtySession session("/bin/bash", options);
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  // The x ends the title's wait and 10 is the entry; its digits fit one line, so the time stamp is
  // in row 7.
  session.Type("x10\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 7)); }));
  session.Type(" ab");
  // This is bash's exit code, that of the echo, not the program's.
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  EXPECT_NE(session.Output().find("NEXT=ab."), std::string::npos) << session.Output();
}

TEST_F(TerminalRunTest, BellForKeysWithoutFunctionAndForCharactersTheCodePageLacks) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type(kUp);
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return s.Bells() == 1; }));
  session.Type("\xe2\x82\xac");  // the euro sign
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return s.Bells() == 2; }));
  // The 7 behind them marks the point where both have been read: it must stand alone in the entry,
  // and the bell count must not have moved.
  session.Type(kF1 + "\x1b[1;5u" + "7");  // a function key and an unknown sequence: silent
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "7"));
  session.Settle();
  EXPECT_EQ(screen.Bells(), 2);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "7");
}

// A line feed is Enter: tmux sends it for keypad Enter, and an Enter typed
// before the program has the keyboard arrives as one.
TEST_F(TerminalRunTest, LineFeedEndsTheEntryAsEnterDoes) {
  PtySession& session = StartAtEntry();
  session.Type("60\n");
  ASSERT_TRUE(session.WaitForRow(5, kSixtyFirstLine));
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 8)); }));
  EXPECT_EQ(session.screen().Bells(), 0);
  session.Type("\n");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
}

// Any keystroke that yields a character ends a key wait, one that code page
// 437 lacks included, silently; the next key is the next one's.
TEST_F(TerminalRunTest, CharactersTheCodePageLacksEndTheKeyWaits) {
  PtySession& session = Start();
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  // Its three bytes are one keystroke; a byte left over would go into the entry and spoil the 60
  // that follows.
  session.Type("\xe2\x82\xac");  // the euro sign
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return PromptWaiting(s, 1); }));
  session.Type("60\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 8)); }));
  session.Type("\xe4\xb8\xad");  // a CJK ideograph at the final wait
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  EXPECT_EQ(session.screen().Bells(), 0);
}

TEST_F(TerminalRunTest, LoneEscErasesTheLine) {
  PtySession& session = StartAtEntry();
  session.Type("123");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "123"));
  session.Type("\x1b");
  // Waiting here keeps this Esc apart from the next bytes: sent together, it could be read as the
  // start of a sequence or as Alt with a key.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return Trimmed(s, 1) == kTrimmedPrompt; }));
  // The literal is split because \x1b5 would be a single, too large hex escape. If the 5 were
  // typed after all, the row would read 58.
  session.Type("\x1b\x1b" "5");  // Esc, then Alt+5: nothing typed
  session.Type("8");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "8"));
  EXPECT_EQ(Trimmed(session.screen(), 1), kPrompt + "8");
}

TEST_F(TerminalRunTest, FailureReportWaitsForAKeyAndPutsTheTerminalBack) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("200000\r");
  ASSERT_TRUE(session.WaitForRow(5, kPressAnyKey)) << Trimmed(screen, 3);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "200000");
  EXPECT_EQ(Trimmed(screen, 2), "");
  EXPECT_EQ(Trimmed(screen, 3), testing::ReportLine(testing::expected::indexRange, "1C3A:012B"));
  EXPECT_EQ(Trimmed(screen, 4), "");
  ExpectRed(screen, 25, 80);
  session.Settle();
  session.Type("\x1b[A");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  ExpectLeftAsFound(session, 6);
}

TEST_F(TerminalRunTest, XtermGetsMetaSendsEscapeSetAndRestored) {
  PtyOptions options;
  options.environment.push_back("XTERM_VERSION=XTerm(379)");
  PtySession& session = StartAtEntry(options);
  session.Type("\x03");
  ASSERT_NO_FATAL_FAILURE(AnswerReportWait(session, 2, " "));
  const std::string& out = session.Output();
  // rfind from position 0 can match only at the very start, so mode 1036 must be saved, then set,
  // before anything else is written; the r form puts the saved value back.
  EXPECT_EQ(out.rfind("\x1b[?1036s\x1b[?1036h", 0), 0u);
  EXPECT_NE(out.find("\x1b[?1036r"), std::string::npos);
}

}  // namespace
}  // namespace tarnovik::terminal_tests
