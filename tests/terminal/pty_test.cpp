// The program in a real terminal emulator: a pseudo-terminal of 80 by 25
// whose output goes into libvterm, keys typed as the terminals send them.

#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"
#include "screen_checks.h"

namespace tarnovik {
namespace {

using testing::ExpectRed;
using testing::IsTimeStamp;
using testing::PtyOptions;
using testing::PtySession;
using testing::Trimmed;
using testing::VtermScreen;

// Runs the built program on a pseudo-terminal, types keys or sends signals, and checks the
// emulated screen, the raw output and the exit status. The fixture holds one session at a time. A
// test starts it, often straight through to the entry prompt, and gets a live screen reference
// back. The output arrives asynchronously, so a test first waits for a row or condition that marks
// the end of a drawing step and then compares the other rows. Many tests finish by ending the
// program and checking that the terminal is as it was found, which writes to the emulator and so
// comes last.
const std::string kTitleLine = "  Pi-Berechnung nach Euler (1707 - 1783)";
const std::string kFormulaLine = "    (Pi^2)/8 = 1/1^2 + 1/3^2 + 1/5^2 + 1/7^2 + ...";
const std::string kCreditLine = "              Programming by Orvil Tamrock Wendelgruber";
const std::string kContinueLine = "              ... weiter mit beliebiger Taste";
// 17 characters with the trailing blank, so typing begins in column 18 and n typed characters put
// the cursor at 18 + n.
const std::string kPrompt = "how many digits? ";
const std::string kCorrect = "Korrigieren Sie die Eingabe";
// The literal is split because a hex escape takes in every hex digit that follows: without the
// split the c of "cken" would become part of \xbc.
const std::string kPressAnyKey = "Beliebige Taste zum Fortsetzen dr\xc3\xbc" "cken";

// Keys as xterm sends them.
const std::string kLeft = "\x1b[D", kRight = "\x1b[C", kUp = "\x1b[A", kHome = "\x1b[H", kEnd = "\x1bOF",
                  kInsert = "\x1b[2~", kDelete = "\x1b[3~", kCtrlLeft = "\x1b[1;5D", kCtrlRight = "\x1b[1;5C",
                  kF1 = "\x1bOP";

// Folds three outcomes into one number that EXPECT_EQ can print: 0 or more is an exit status, a
// negative number is the signal that ended the run (SIGTERM, 15, gives -15), and -1000 means no
// status came within the wait.
int ExitCode(std::optional<int> status) {
  if (!status) return -1000;
  if (WIFSIGNALED(*status)) return -WTERMSIG(*status);
  return WEXITSTATUS(*status);
}

// The prompt on `row`, its cursor shown where the typing begins.
bool PromptWaiting(const VtermScreen& screen, int row) {
  // The text alone is not enough, as it can be on the screen before the cursor is placed and
  // shown. The comparison leaves out the prompt's trailing blank because the row is trimmed.
  return Trimmed(screen, row) == "how many digits?" && screen.CursorVisible() && screen.CursorRow() == row &&
         screen.CursorColumn() == 18;
}

// Owns the session of one test. The helpers return references into it, so these hold until the
// next Start or the end of the test.
class TerminalRunTest : public ::testing::Test {
 protected:
  PtySession& Start(PtyOptions options = {}) {
    // emplace destroys a session still held before it builds the new one, so a test may call this
    // in a loop, but references from the previous round are then dead.
    session_.emplace(TARNOVIK_PROGRAM, std::move(options));
    return *session_;
  }
  // Title, a key, the prompt.
  PtySession& StartAtEntry(PtyOptions options = {}) {
    PtySession& session = Start(std::move(options));
    // EXPECT instead of ASSERT, because a gtest ASSERT returns without a value and cannot stand in
    // a function that returns a reference.
    EXPECT_TRUE(session.WaitForRow(23, kContinueLine)) << Trimmed(session.screen(), 23);
    session.Type("x");
    EXPECT_TRUE(session.WaitFor([](const VtermScreen& s) { return PromptWaiting(s, 1); }));
    return session;
  }
  // The report's key wait on its row: after the pause, one key ends the run
  // with status 0.
  static void AnswerReportWait(PtySession& session, int row, std::string_view key) {
    // Being fatal, this returns from the helper alone. Callers therefore wrap the call in
    // ASSERT_NO_FATAL_FAILURE to end the test as well.
    ASSERT_TRUE(session.WaitForRow(row, kPressAnyKey));
    // A key typed too early may be thrown away with the others typed ahead, so the key is sent
    // after a pause.
    session.Settle();
    session.Type(key);
    EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  }
  // Call it once the program has ended: it feeds text to the emulator itself, which moves the
  // cursor and scrolls the screen. The cursor checks therefore stand before the first Feed.
  // cursorRow is the row where a shell's prompt would appear.
  void ExpectLeftAsFound(PtySession& session, int cursorRow) {
    const VtermScreen& screen = session.screen();
    EXPECT_TRUE(testing::SameSettings(session.Settings(), session.SettingsAtStart()))
        << "now    " << testing::DescribeSettings(session.Settings()) << "\nbefore "
        << testing::DescribeSettings(session.SettingsAtStart());
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_EQ(screen.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);  // DECSCUSR 0, libvterm's default
    EXPECT_EQ(screen.CursorRow(), cursorRow);
    EXPECT_EQ(screen.CursorColumn(), 1);
    // The alternate screen was not used: switching back from it would take the listing away.
    EXPECT_EQ(session.Output().find("\x1b[?1049"), std::string::npos);
    // Nor was the full reset, ESC c, sent, which would clear the screen. The literal is split
    // because c is a hex digit.
    EXPECT_EQ(session.Output().find("\x1b" "c"), std::string::npos);
    // What comes next is in the terminal's own colours, and the whole
    // screen scrolls again.
    session.screen().Feed("$");
    // -1 stands for the terminal's default colour, where the program's red background reads as 1.
    // A colour left switched on would show in the "$" just written.
    EXPECT_EQ(screen.Cell(cursorRow, 1).background, -1);
    EXPECT_EQ(screen.Cell(cursorRow, 1).foreground, -1);
    const std::string row2 = screen.RowText(2);
    // A line feed on row 25 moves row 2 up to row 1 if the whole screen scrolls. With a scrolling
    // region of rows 1 to 24 left behind, row 1 would stay as it was.
    session.screen().Feed("\x1b[25;1H\n");
    EXPECT_EQ(screen.RowText(1), row2);
  }

  std::optional<PtySession> session_;
};

TEST_F(TerminalRunTest, TitleScreenInColour) {
  PtySession& session = Start();
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  const VtermScreen& screen = session.screen();
  for (int row = 1; row <= 25; ++row) {
    // Stays empty for the rows not named below, so stray text anywhere on the screen fails the
    // test too.
    std::string expected;
    if (row == 9) expected = kTitleLine;
    if (row == 11) expected = kFormulaLine;
    if (row == 19) expected = kCreditLine;
    if (row == 23) expected = kContinueLine;
    EXPECT_EQ(Trimmed(screen, row), expected) << "row " << row;
  }
  ExpectRed(screen, 25, 80);
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.Bells(), 0);
  // Looks at the raw bytes: reset, bright green foreground, red background in one sequence.
  EXPECT_NE(session.Output().find("\x1b[0;92;41m"), std::string::npos);
}

TEST_F(TerminalRunTest, SixtyDigitsAndTheTerminalLeftAsFound) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 18);
  session.Type("60\r");
  // The second time stamp is the last text of the listing, so once it is on row 8 the rows above
  // it can be compared without further waits.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 8)); }))
      << Trimmed(screen, 8);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "60");
  EXPECT_TRUE(IsTimeStamp(Trimmed(screen, 2))) << Trimmed(screen, 2);
  EXPECT_EQ(Trimmed(screen, 3), "");
  EXPECT_EQ(Trimmed(screen, 4), "pi=3.");
  EXPECT_EQ(Trimmed(screen, 5),
            " 1415 9265 3589 7932 3846 2643 3832 7950 2884 1971 6939 9375 1058 2097 4944");
  // Row 5 holds 15 groups of four, which are the 60 digits. The listing goes one group further: 60
  // / 4 + 1 = 16, and the 16th stands alone here.
  EXPECT_EQ(Trimmed(screen, 6), " 5923");
  EXPECT_EQ(Trimmed(screen, 7), "");
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(Trimmed(screen, row), "") << row;
  ExpectRed(screen, 25, 80);
  EXPECT_FALSE(screen.CursorVisible());  // hidden at the final wait
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  // The listing stays on the screen.
  EXPECT_EQ(Trimmed(screen, 6), " 5923");
  // The stamp is on row 8, so the cursor is left at the start of row 9.
  ExpectLeftAsFound(session, 9);
}

TEST_F(TerminalRunTest, EditingThroughEscapeSequences) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  // Text, column and shape are awaited together, as one key's redraw may arrive in pieces. `after`
  // names the step in the failure message.
  auto expectLine = [&](const std::string& text, int column, int shape, const char* after) {
    ASSERT_TRUE(session.WaitFor([&](const VtermScreen& s) {
      return Trimmed(s, 1) == kPrompt + text && s.CursorColumn() == column && s.CursorShape() == shape;
    })) << after << ": \"" << Trimmed(screen, 1) << "\" cursor at " << screen.CursorColumn();
    EXPECT_TRUE(screen.CursorVisible()) << after;
  };
  constexpr int underline = VTERM_PROP_CURSORSHAPE_UNDERLINE, block = VTERM_PROP_CURSORSHAPE_BLOCK;
  session.Type("1234");
  expectLine("1234", 22, underline, "typing");
  session.Type(kLeft + kLeft);
  expectLine("1234", 20, underline, "Left Left");
  session.Type(kInsert);
  // The block cursor marks insert mode, the underline overwriting. The 9 typed next pushes the 34
  // along instead of replacing the 3.
  expectLine("1234", 20, block, "Ins");
  session.Type("9");
  expectLine("12934", 21, block, "9 inserted");
  session.Type(kHome);
  // Home also ends insert mode: the expected shape is the underline again.
  expectLine("12934", 18, underline, "Home");
  session.Type(kDelete);
  expectLine("2934", 18, underline, "Del");
  session.Type(kEnd);
  expectLine("2934", 22, underline, "End");
  session.Type(" 56");
  expectLine("2934 56", 25, underline, "blank and digits");
  session.Type(kCtrlLeft);
  // "56" starts five characters into the line, after "2934" and the blank: 18 + 5 = 23.
  expectLine("2934 56", 23, underline, "Ctrl+Left");
  session.Type(kCtrlLeft);
  expectLine("2934 56", 18, underline, "Ctrl+Left again");
  session.Type(kCtrlRight);
  expectLine("2934 56", 23, underline, "Ctrl+Right");
  session.Type("\xc3\xa4");  // a UTF-8 letter over the 5
  // Two bytes, one character: the cursor moves by a single column, from 23 to 24.
  expectLine("2934 \xc3\xa4" "6", 24, underline, "the letter ä");
  session.Type(kRight + kRight);  // Right at the end appends a blank
  // The first Right reaches the end at column 25, the second appends the blank and gives 26.
  // Trimming hides that blank, so the column is what proves it.
  expectLine("2934 \xc3\xa4" "6", 26, underline, "Right Right");
  EXPECT_EQ(screen.Bells(), 0);
  session.Type("\r");
  ASSERT_TRUE(session.WaitForRow(4, kPrompt));
  EXPECT_EQ(Trimmed(screen, 3), kCorrect);
  // Ctrl+C at the new prompt on row 4 puts the report on row 5 and leaves the cursor on row 6 at
  // the end.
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
  // One entry per row from row 1. A plain bad entry takes three rows, one with a message of its
  // own takes four, so the prompts come on rows 1, 4, 8 and 12.
  const std::string expected[] = {
      kPrompt + "abc", "", kCorrect,
      kPrompt + "99999999999", "", "\xc3\x9c" "berlauf", kCorrect,
      kPrompt + "40000%", "", "Unvertr\xc3\xa4gliche Datentypen", kCorrect,
      "how many digits?",
  };
  for (int row = 1; row <= 12; ++row) EXPECT_EQ(Trimmed(screen, row), expected[row - 1]) << "row " << row;
  ExpectRed(screen, 25, 80);
  EXPECT_EQ(screen.CursorRow(), 12);
  EXPECT_EQ(screen.CursorColumn(), 18);
}

// Unscrolled, the listing would fill rows 5 to 38, with the stamp on row 40 and the cursor on 41.
// Rows 1 to 24 scroll until the cursor is on 24, 17 rows up, which puts the last line on 21 and
// the stamp on 23.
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

TEST_F(TerminalRunTest, CtrlCAndCtrlBackslashInterruptTheEntry) {
  for (const std::string key : {"\x03", "\x1c"}) {
    SCOPED_TRACE(key == "\x03" ? "Ctrl+C" : "Ctrl+\\");
    PtySession& session = StartAtEntry();
    const VtermScreen& screen = session.screen();
    session.Type("12");
    ASSERT_TRUE(session.WaitForRow(1, kPrompt + "12"));
    // Keys typed behind the break are thrown away, unread; one key typed
    // once the report waits ends the run.
    session.Type(key + "zz\x1b[A");
    ASSERT_TRUE(session.WaitForRow(2, kPressAnyKey)) << Trimmed(screen, 2);
    EXPECT_EQ(Trimmed(screen, 1), kPrompt + "12*Unterbrochen*");
    session.Settle();
    int status = 0;
    // With WNOHANG, 0 means that the child is still running. Its status is then not collected, so
    // WaitForExit below can still get it.
    EXPECT_EQ(::waitpid(session.Pid(), &status, WNOHANG), 0) << "a key typed ahead ended the wait";
    session.Type("\r");
    EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
    EXPECT_EQ(Trimmed(screen, 1), kPrompt + "12*Unterbrochen*");
    ExpectLeftAsFound(session, 3);
  }
}

TEST_F(TerminalRunTest, SecondKeyTypedAtTheTitleIsTheEntrysFirst) {
  PtySession& session = Start();
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  session.Type("\x1b[15~" "7");  // F5 ends the wait, the 7 stays queued
  // In contrast to a break, the end of the title's wait must not empty the key queue, or the 7
  // would be lost.
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "7"));
  EXPECT_EQ(Trimmed(session.screen(), 1), kPrompt + "7");
}

TEST_F(TerminalRunTest, CtrlBackslashAtAKeyWaitIsIgnored) {
  PtySession& session = Start();
  const VtermScreen& screen = session.screen();
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  session.Type("\x1c");
  // There is no change on the screen to wait for, so the test allows some time and then checks
  // that the title is still there.
  session.Settle();
  EXPECT_EQ(Trimmed(screen, 9), kTitleLine);
  EXPECT_EQ(Trimmed(screen, 1), "");
  session.Type("x");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt));
}

TEST_F(TerminalRunTest, CtrlBackslashAtTheFinalWaitIsIgnored) {
  PtySession& session = StartAtEntry();
  session.Type("0\r");
  // Zero digits still give one group, 0 / 4 + 1, on row 5. A blank row and the stamp on row 7
  // follow.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 7)); }));
  session.Type("\x1c");
  session.Settle();
  int status = 0;
  EXPECT_EQ(::waitpid(session.Pid(), &status, WNOHANG), 0) << "the run ended on Ctrl+\\";
  session.Type("\x03");  // Ctrl+C ends a key wait like any other key
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  ExpectLeftAsFound(session, 8);
}

TEST_F(TerminalRunTest, SigtermDuringTheComputationPutsTheTerminalBack) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("131000\r");
  // The first stamp appears when the entry is accepted, before the digits, so the signal arrives
  // during the long computation.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 2)); }));
  session.Signal(SIGTERM);
  // The run must end by the signal itself, not by a normal exit, so that a parent sees the true
  // cause.
  EXPECT_EQ(ExitCode(session.WaitForExit()), -SIGTERM);
  EXPECT_TRUE(testing::SameSettings(session.Settings(), session.SettingsAtStart()));
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(screen.CursorColumn(), 1);
  session.screen().Feed("$");
  EXPECT_EQ(screen.Cell(screen.CursorRow(), 1).background, -1);
}

TEST_F(TerminalRunTest, FatalSignalsAtTheEntryPutTheTerminalBack) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    PtySession& session = StartAtEntry();
    session.Type("12");
    ASSERT_TRUE(session.WaitForRow(1, kPrompt + "12"));
    session.Signal(signal);
    EXPECT_EQ(ExitCode(session.WaitForExit()), -signal);
    // Mid-row: the cursor goes to column 1 of the row below.
    ExpectLeftAsFound(session, 2);
  }
}

TEST_F(TerminalRunTest, BellForKeysWithoutFunctionAndForCharactersTheCodePageLacks) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type(kUp);
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return s.Bells() == 1; }));
  session.Type("\xe2\x82\xac");  // the euro sign
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return s.Bells() == 2; }));
  session.Type(kF1 + "\x1b[1;5u" + "7");  // a function key and an unknown sequence: silent
  // The 7 comes behind both sequences, so once it shows they have been read and the bell count is
  // final.
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "7"));
  session.Settle();
  EXPECT_EQ(screen.Bells(), 2);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "7");
}

TEST_F(TerminalRunTest, LoneEscErasesTheLine) {
  PtySession& session = StartAtEntry();
  session.Type("123");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "123"));
  session.Type("\x1b");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return Trimmed(s, 1) == "how many digits?"; }));
  // The 8 typed next must stand alone on the line: a 5 in front of it would mean that Alt+5 was
  // taken for a plain digit.
  session.Type("\x1b\x1b" "5");  // Esc, then Alt+5: nothing typed
  session.Type("8");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "8"));
  EXPECT_EQ(Trimmed(session.screen(), 1), kPrompt + "8");
}

TEST_F(TerminalRunTest, RedirectedOutputGoesToThePipeAndTheScreenToTheTerminal) {
  PtyOptions options;
  options.redirectStdout = true;
  PtySession& session = Start(options);
  const VtermScreen& screen = session.screen();
  // The title's text goes to the pipe, so there is no row to wait for. The last cell turning red
  // shows that the screen is drawn.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return s.Cell(25, 80).background == 1; }));
  session.Type("x");
  session.Type("10\r");
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) {
    const std::string& out = session.RedirectedOutput();
    const std::size_t at = out.find("pi=3.\r\n 1415 9265 3589\r\n\r\n");
    // The text searched for is 26 bytes long: 7 for "pi=3." and its line end, 17 for the digits, 2
    // for the empty line. The 10 further bytes make sure that the stamp behind it has begun to
    // arrive.
    return at != std::string::npos && out.size() >= at + 26 + 10;
  })) << session.RedirectedOutput();
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  const std::string& out = session.RedirectedOutput();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  // rfind with position 0 matches at the very start or not at all, so nothing may come before the
  // title.
  EXPECT_EQ(out.rfind(kTitleLine + "\r\n" + kFormulaLine + "\r\n" + kCreditLine + "\r\n" + kContinueLine + "\r\n", 0),
            0u);
  // The screen has the red colours and the echo of the entry.
  EXPECT_EQ(screen.Cell(1, 1).background, 1);
  // The prompt went to the pipe, so the echoed digits begin in column 1.
  EXPECT_EQ(Trimmed(screen, 1).substr(0, 2), "10");
  EXPECT_TRUE(testing::SameSettings(session.Settings(), session.SettingsAtStart()));
}

TEST_F(TerminalRunTest, RedirectedInputStillDrawsOnTheTerminalAndPutsItBack) {
  PtyOptions options;
  options.stdinFromPipe = true;
  PtySession& session = Start(options);
  const VtermScreen& screen = session.screen();
  // The input for the whole run: x for the title, 10 and Enter for the entry, the blank for the
  // final wait.
  session.Type("x10\r ");
  session.CloseInput();
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  EXPECT_EQ(Trimmed(screen, 4), "pi=3.");
  EXPECT_EQ(Trimmed(screen, 5), " 1415 9265 3589");
  EXPECT_TRUE(IsTimeStamp(Trimmed(screen, 7))) << Trimmed(screen, 7);
  ExpectLeftAsFound(session, 8);
}

TEST_F(TerminalRunTest, WithoutAnyTerminalNoEscapeCodeIsWritten) {
  PtyOptions options;
  options.noTerminal = true;
  PtySession& session = Start(options);
  session.Type("x10\r ");
  session.CloseInput();
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  const std::string& out = session.RedirectedOutput();  // standard output and error
  EXPECT_NE(out.find("pi=3.\r\n 1415 9265 3589\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
  // Nothing at all may reach the pseudo-terminal when the program has no terminal of its own.
  EXPECT_EQ(session.Output(), "");
}

TEST_F(TerminalRunTest, FailureReportWaitsForAKeyAndPutsTheTerminalBack) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("200000\r");
  ASSERT_TRUE(session.WaitForRow(5, kPressAnyKey)) << Trimmed(screen, 3);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "200000");
  EXPECT_EQ(Trimmed(screen, 2), "");
  // Compares the beginning alone, as the address that follows is not fixed.
  EXPECT_EQ(Trimmed(screen, 3).rfind("Index au\xc3\x9f" "erhalb des Bereichs in Modul TARNOVIK an Adresse ", 0), 0u)
      << Trimmed(screen, 3);
  EXPECT_EQ(Trimmed(screen, 4), "");
  ExpectRed(screen, 25, 80);
  session.Settle();
  // An arrow key is three bytes but counts as one key.
  session.Type("\x1b[A");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  ExpectLeftAsFound(session, 6);
}

TEST_F(TerminalRunTest, SmallTerminalIsClippedAndARedrawFollowsTheResize) {
  PtyOptions options;
  options.rows = 20;
  options.columns = 40;
  PtySession& session = Start(options);
  const VtermScreen& screen = session.screen();
  // Row 23 does not exist on 20 rows, so the credit line, cut at column 40, marks the end of the
  // drawing.
  ASSERT_TRUE(session.WaitForRow(19, kCreditLine.substr(0, 40)));
  // The title is exactly 40 characters long and fits whole; the formula is longer and is cut.
  EXPECT_EQ(Trimmed(screen, 9), kTitleLine);
  EXPECT_EQ(screen.RowText(11), kFormulaLine.substr(0, 40));
  EXPECT_EQ(Trimmed(screen, 12), "");  // nothing wrapped
  EXPECT_EQ(Trimmed(screen, 20), "");
  session.Resize(25, 80);
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  EXPECT_EQ(Trimmed(screen, 11), kFormulaLine);
  EXPECT_EQ(Trimmed(screen, 19), kCreditLine);
  ExpectRed(screen, 25, 80);
  session.Type("x");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt));
  session.Type("\x03");
  ASSERT_NO_FATAL_FAILURE(AnswerReportWait(session, 2, " "));
  ExpectLeftAsFound(session, 3);
}

TEST_F(TerminalRunTest, ContinuedAfterAStopTheScreenIsDrawnAnew) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("12");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "12"));
  // SIGSTOP cannot be caught, so the program has no chance to put the terminal back. SIGCONT is
  // its one sign that the screen must be drawn again.
  session.Signal(SIGSTOP);
  session.Settle(std::chrono::milliseconds(100));
  session.screen().Feed("\x1b[0m\x1b[2J\x1b[Hjob stopped");  // what a shell might leave
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "12")) << Trimmed(screen, 1);
  ExpectRed(screen, 25, 80);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorColumn(), 20);
  // SIGTSTP leaves the terminal as found (the orphaned test process is not
  // stopped by it), then raw mode and the screen come back.
  const std::size_t before = session.Output().size();
  session.Signal(SIGTSTP);
  ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) {
    // Looks for the reset of the scrolling region after `before`, then for the colours behind it.
    // While the reset is missing the inner find gives npos, and a search from there finds nothing,
    // so the wait goes on.
    return session.Output().find("\x1b[0;92;41m", session.Output().find("\x1b[r", before)) != std::string::npos;
  }));
  session.Settle();
  EXPECT_EQ(session.Settings().c_lflag & ICANON, 0u);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "12");
  session.Type("3\r");
  ASSERT_TRUE(session.WaitForRow(4, "pi=3."));
}

TEST_F(TerminalRunTest, StoppedByCtrlZTheTerminalIsAsFoundAndComesBackOnContinue) {
  PtyOptions options;
  options.jobControl = true;
  PtySession& session = StartAtEntry(options);
  const VtermScreen& screen = session.screen();
  session.Type("12");
  ASSERT_TRUE(session.WaitForRow(1, kPrompt + "12"));
  session.SignalJob(SIGTSTP);
  // Empty if the job did not stop; otherwise the terminal settings as they were during the stop.
  const std::optional<termios> whileStopped = session.WaitForStop();
  ASSERT_TRUE(whileStopped.has_value()) << "the job did not stop";
  EXPECT_TRUE(testing::SameSettings(*whileStopped, session.SettingsAtStart()))
      << "stopped " << testing::DescribeSettings(*whileStopped) << "\nbefore  "
      << testing::DescribeSettings(session.SettingsAtStart());
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
  session.screen().Feed("\x1b[0m\x1b[2J\x1b[H[1]+  Stopped\r\n$ fg\r\n");  // what a shell shows
  session.Continue();
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) {
    return Trimmed(s, 1) == kPrompt + "12" && s.CursorVisible() && s.CursorColumn() == 20;
  })) << Trimmed(screen, 1);
  ExpectRed(screen, 25, 80);
  // The shell's text stood here, so an empty row shows that the whole screen was redrawn, not just
  // the entry line.
  EXPECT_EQ(Trimmed(screen, 2), "");
  EXPECT_EQ(session.Settings().c_lflag & (ICANON | ECHO | ISIG), 0u);
  session.Type("3\r");  // 123 digits: three rows of groups
  // 123 / 4 + 1 = 31 groups fill rows 5 and 6 and put one on row 7, so the stamp comes on row 9.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 9)); }));
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  ExpectLeftAsFound(session, 10);
}

TEST_F(TerminalRunTest, TerminalThatGoesAwayEndsTheRun) {
  PtySession& session = StartAtEntry();
  session.HangUp();
  const std::optional<int> status = session.WaitForExit(std::chrono::seconds(10));
  ASSERT_TRUE(status.has_value());
  // Either ending is accepted: the program may leave by itself when its input fails, or be ended
  // by SIGHUP first.
  EXPECT_TRUE(ExitCode(status) == 0 || ExitCode(status) == -SIGHUP) << ExitCode(status);
}

TEST_F(TerminalRunTest, XtermGetsMetaSendsEscapeSetAndRestored) {
  PtyOptions options;
  options.environment.push_back("XTERM_VERSION=XTerm(379)");
  PtySession& session = StartAtEntry(options);
  session.Type("\x03");
  ASSERT_NO_FATAL_FAILURE(AnswerReportWait(session, 2, " "));
  const std::string& out = session.Output();
  // Saving and setting the mode must be the first output of all. Saved later, the value restored
  // at the end might not be the one that was found.
  EXPECT_EQ(out.rfind("\x1b[?1036s\x1b[?1036h", 0), 0u);
  EXPECT_NE(out.find("\x1b[?1036r"), std::string::npos);
}

}  // namespace
}  // namespace tarnovik
