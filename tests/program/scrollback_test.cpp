// The terminal's scrollback after a long listing, in libvterm's scrollback
// (support/pty/vterm_screen.h): every row of the listing there or on the
// screen, in order, each once, in the program's colours, as redirected
// output has them; and the lines a shell printed before the program
// started still there above them, with no run of blank lines in their
// place.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/pty/program_run.h"

namespace tarnovik::terminal_tests {
namespace {

constexpr int kDigits = 20000;
constexpr int kShellLines = 60;
// 20000 digits are 5001 groups, 15 to a row.
constexpr int kGroupRows = (kDigits / 4 + 1 + 14) / 15;

// The rows of groups of the listing as redirected output has them: the
// lines between "pi=3." and the first empty line after it.
std::vector<std::string> RedirectedGroupRows() {
  PtyOptions options;
  options.noTerminal = true;
  PtySession session(TARNOVIK_PROGRAM, options);
  session.Type("x" + std::to_string(kDigits) + "\r ");
  session.CloseInput();
  EXPECT_EQ(ExitCode(session.WaitForExit(std::chrono::seconds(60))), 0);
  std::vector<std::string> lines;
  const std::string& out = session.RedirectedOutput();
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(out.substr(at, end - at));
    at = end + 2;
  }
  const auto head = std::find(lines.begin(), lines.end(), kResultHead);
  if (head == lines.end()) return {};
  return {head + 1, std::find(head + 1, lines.end(), std::string())};
}

struct Shown {
  std::vector<std::string> lines;  // the scrollback, then the screen's rows, without trailing blanks
  int scrollbackLines = 0;
};

Shown ScrollbackAndScreen(const VtermScreen& screen) {
  Shown shown;
  shown.scrollbackLines = screen.ScrollbackLines();
  for (int line = 0; line < screen.ScrollbackLines(); ++line)
    shown.lines.push_back(testing::WithoutTrailingBlanks(screen.ScrollbackText(line)));
  for (int row = 1; row <= screen.Rows(); ++row) shown.lines.push_back(Trimmed(screen, row));
  return shown;
}

class ScrollbackTest : public ::testing::TestWithParam<int> {};

// A shell prints its numbers, then the program runs in its place (as
// `seq 1 60; tarnovik` would), on a terminal of 80 columns and 25 or 24
// rows.
TEST_P(ScrollbackTest, KeepsTheShellsLinesThenTheWholeListingEachRowOnce) {
  const int rows = GetParam();
  const std::vector<std::string> groupRows = RedirectedGroupRows();
  ASSERT_EQ(static_cast<int>(groupRows.size()), kGroupRows);

  PtyOptions options;
  options.rows = rows;
  options.arguments = {"-c",
                       "i=1; while [ $i -le " + std::to_string(kShellLines) +
                           " ]; do echo $i; i=$((i+1)); done; exec \"$0\"",
                       TARNOVIK_PROGRAM};
  PtySession session("/bin/sh", options);
  const VtermScreen& screen = session.screen();
  ASSERT_TRUE(session.WaitForRow(testing::expected::continueRow, kContinueLine)) << Trimmed(screen, 23);
  session.Type("x");
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return PromptWaiting(s, 1); }));
  session.Type(std::to_string(kDigits) + "\r");
  // The end time stamp on row 23, the print position on row 24 below it.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 23)); },
                              std::chrono::seconds(60)))
      << Trimmed(screen, 23);
  session.Type(" ");
  ASSERT_EQ(ExitCode(session.WaitForExit()), 0);

  const Shown shown = ScrollbackAndScreen(screen);
  const std::vector<std::string>& lines = shown.lines;
  // The shell's lines first, in order, each once.
  ASSERT_GE(static_cast<int>(lines.size()), kShellLines);
  for (int line = 0; line < kShellLines; ++line)
    EXPECT_EQ(lines[static_cast<std::size_t>(line)], std::to_string(line + 1)) << "line " << line;
  // Then the program's own: the title screen's top row, which its last
  // line end scrolled off, and no other blank line; then the entry, the
  // start time stamp, an empty row and "pi=3.".
  const std::size_t entry = kShellLines + 1;
  ASSERT_GT(lines.size(), entry + 4 + groupRows.size() + 2);
  EXPECT_EQ(lines[kShellLines], "");
  EXPECT_EQ(lines[entry], kPrompt + std::to_string(kDigits));
  EXPECT_TRUE(IsTimeStamp(lines[entry + 1])) << lines[entry + 1];
  EXPECT_EQ(lines[entry + 2], "");
  EXPECT_EQ(lines[entry + 3], kResultHead);
  // Every row of groups, in order, each once, as redirected output has it.
  const auto first = lines.begin() + static_cast<std::ptrdiff_t>(entry + 4);
  const std::vector<std::string> listed(first, first + static_cast<std::ptrdiff_t>(groupRows.size()));
  EXPECT_TRUE(listed == groupRows) << "the rows of groups differ from redirected output's";
  for (const std::string& row : groupRows) EXPECT_EQ(std::count(lines.begin(), lines.end(), row), 1) << row;
  // The closing empty row and the end time stamp on the screen's rows 22
  // and 23, the print position's row 24 empty below them: all there is.
  const std::size_t end = entry + 4 + groupRows.size();
  EXPECT_EQ(lines[end], "");
  EXPECT_TRUE(IsTimeStamp(lines[end + 1])) << lines[end + 1];
  EXPECT_EQ(static_cast<int>(end) + 1, shown.scrollbackLines + 22);
  for (std::size_t line = end + 2; line < lines.size(); ++line) EXPECT_EQ(lines[line], "") << "line " << line;

  // The rows of the listing in the scrollback in the program's colours,
  // light green on red in every cell; the shell's in the terminal's own.
  for (int line = 0; line < shown.scrollbackLines; ++line) {
    const std::vector<testing::VtermCell>& cells = screen.ScrollbackCells(line);
    const bool program = line >= kShellLines;
    for (std::size_t column = 0; column < cells.size(); ++column) {
      const testing::VtermCell& cell = cells[column];
      const bool right = program ? cell.foreground == 10 && cell.background == 1
                                 : cell.foreground == -1 && cell.background == -1;
      if (!right) {
        ADD_FAILURE() << "scrollback line " << line << ", column " << column + 1 << ": " << cell.foreground << " on "
                      << cell.background;
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ScrollbackTest, ::testing::Values(25, 24),
                         [](const auto& info) { return "Of" + std::to_string(info.param) + "Rows"; });

}  // namespace
}  // namespace tarnovik::terminal_tests
