// The Windows program in Wine's console on a pseudo-terminal: what the
// console's screen buffer shows, the keys as Wine hands them over, and the
// terminal left as it was found. Wine draws the buffer on the terminal
// with escape sequences of its own; the screen is read by libvterm.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "support/pty/program_run.h"

namespace tarnovik::terminal_tests {
namespace {

PtyOptions WineOptions() {
  PtyOptions options;
  options.environment.push_back(std::string("WINEPREFIX=") + TARNOVIK_WINEPREFIX);
  options.arguments = {TARNOVIK_WINDOWS_PROGRAM};
  // Wine's console keeps the terminal's settings while it runs; the test
  // compares them after the end with those at the start.
  return options;
}

// The first key, once Wine has taken the terminal out of its line mode:
// Wine may draw the screen before it does, and a key typed then is echoed
// by the terminal itself, behind Wine's back, which then draws the prompt
// one column off (seen on two busy processors).
void TypeFirstKey(PtySession& session, const std::string& key) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((session.Settings().c_lflag & ECHO) != 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  session.Type(key);
}

// Ctrl+C at the prompt, `typed` on its line: the interruption is written
// behind it, and a key at the wait that follows ends the run with status 0.
void InterruptAndEnd(PtySession& session, const std::string& typed) {
  session.Type("\x03");
  ASSERT_TRUE(session.WaitForRow(2, kPressAnyKey));
  EXPECT_EQ(Trimmed(session.screen(), 1), kPrompt + typed + kInterrupted);
  session.Settle();
  session.Type("q");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
}

class WineConsoleTest : public ::testing::Test {
 protected:
  PtySession& Start(PtyOptions options = WineOptions()) {
    session_.emplace(TARNOVIK_WINE_LAUNCHER, std::move(options));
    return *session_;
  }
  PtySession& StartAtEntry() {
    PtySession& session = Start();
    EXPECT_TRUE(session.WaitForRow(23, kContinueLine, std::chrono::seconds(60))) << Trimmed(session.screen(), 23);
    TypeFirstKey(session, "x");
    EXPECT_TRUE(session.WaitFor([](const VtermScreen& s) { return PromptWaiting(s, 1); }))
        << Trimmed(session.screen(), 1);
    return session;
  }
  std::optional<PtySession> session_;
};

TEST_F(WineConsoleTest, TitleScreenInColour) {
  PtySession& session = Start();
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine, std::chrono::seconds(60)));
  session.Settle();
  const VtermScreen& screen = session.screen();
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(Trimmed(screen, row), testing::expected::TitleScreenRow(row)) << "row " << row;
  ExpectRed(screen, 25, 80);
  EXPECT_FALSE(screen.CursorVisible());
  TypeFirstKey(session, "x");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return PromptWaiting(s, 1); }));
  InterruptAndEnd(session, "");
}

TEST_F(WineConsoleTest, SixtyDigits) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("60\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 8)); }))
      << Trimmed(screen, 8);
  EXPECT_EQ(Trimmed(screen, 1), kPrompt + "60");
  EXPECT_TRUE(IsTimeStamp(Trimmed(screen, 2)));
  EXPECT_EQ(Trimmed(screen, 4), kResultHead);
  EXPECT_EQ(Trimmed(screen, 5), kSixtyFirstLine);
  EXPECT_EQ(Trimmed(screen, 6), kSixtyLastLine);
  ExpectRed(screen, 25, 80);
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  EXPECT_EQ(Trimmed(screen, 6), kSixtyLastLine);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_TRUE(SettingsAsAtStart(session));
}

TEST_F(WineConsoleTest, EditingKeys) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  struct Step {
    std::string keys;
    std::string line;
    int column;
    const char* what;
  };
  const Step steps[] = {
      {"1234", "1234", 22, "typing"},
      {kLeft + kLeft, "1234", 20, "Left Left"},
      {kInsert + "9", "12934", 21, "Ins, 9 inserted"},
      {kHome, "12934", 18, "Home"},
      {kDelete, "2934", 18, "Del"},
      {"\x1b", "", 18, "Esc"},
      {"7", "7", 19, "7"},
  };
  for (const Step& step : steps) {
    session.Type(step.keys);
    ASSERT_TRUE(session.WaitFor([&](const VtermScreen& s) {
      return Trimmed(s, 1) == testing::WithoutTrailingBlanks(kPrompt + step.line) && s.CursorColumn() == step.column;
    })) << step.what << ": \"" << Trimmed(screen, 1) << "\" cursor at " << screen.CursorColumn();
  }
  InterruptAndEnd(session, "7");
}

TEST_F(WineConsoleTest, TwoThousandDigitsScroll) {
  PtySession& session = StartAtEntry();
  const VtermScreen& screen = session.screen();
  session.Type("2000\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 23)); }, std::chrono::seconds(60)))
      << Trimmed(screen, 23);
  session.Settle();
  EXPECT_EQ(Trimmed(screen, 22), "");
  EXPECT_EQ(Trimmed(screen, 24), "");
  EXPECT_EQ(Trimmed(screen, 25), "");
  ExpectRed(screen, 25, 80);
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  EXPECT_EQ(screen.CursorRow(), 24);
}

// A window of 40 by 12: the rows shown end with the print position's row
// (24 at the title and after the listing of 1000 digits), each clipped at
// column 40, and the cursor is left on the window's last row.
TEST_F(WineConsoleTest, SmallWindowShowsTheRowsAroundThePrintPosition) {
  PtyOptions options = WineOptions();
  options.rows = 12;
  options.columns = 40;
  PtySession& session = Start(std::move(options));
  const VtermScreen& screen = session.screen();
  auto clipped = [](std::string_view text) { return testing::WithoutTrailingBlanks(std::string(text.substr(0, 40))); };
  ASSERT_TRUE(session.WaitForRow(11, clipped(kContinueLine), std::chrono::seconds(60))) << Trimmed(screen, 11);
  session.Settle();
  for (int shown = 1; shown <= 12; ++shown)
    EXPECT_EQ(Trimmed(screen, shown), clipped(testing::expected::TitleScreenRow(shown + 12))) << "row " << shown;
  ExpectRed(screen, 12, 40);
  TypeFirstKey(session, "x");
  ASSERT_TRUE(session.WaitForRow(1, kTrimmedPrompt)) << Trimmed(screen, 1);
  session.Type("1000\r");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 11)); }, std::chrono::seconds(60)))
      << Trimmed(screen, 11);
  session.Settle();
  EXPECT_EQ(screen.RowText(9), " 1712 2680 6613 0019 2787 6611 1959 0921");  // row 21
  EXPECT_EQ(Trimmed(screen, 10), "");
  EXPECT_EQ(Trimmed(screen, 12), "");
  session.Type(" ");
  EXPECT_EQ(ExitCode(session.WaitForExit()), 0);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorRow(), 12);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

}  // namespace
}  // namespace tarnovik::terminal_tests
