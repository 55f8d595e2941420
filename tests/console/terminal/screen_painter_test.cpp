#include "console/terminal/screen_painter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>

#include "console/model/text/utf8.h"
#include "support/pty/vterm_screen.h"

namespace tarnovik {
namespace {

using testing::VtermScreen;

// The terminal's palette index of a PC colour number.
int PaletteIndex(int pcColour) {
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (pcColour & 8) + kAnsi[pcColour & 7];
}

// Every cell of the terminal is the model's cell where the model reaches, a
// blank in the terminal's own colours beyond; on fewer than 25 rows the
// rows shown are those around the print position. The cursor is where the
// model has it, in its shape, or hidden.
void ExpectMirrors(const VtermScreen& terminal, const Screen& model, const std::string& when) {
  int mismatches = 0;
  const int first = FirstShownRow(model.Position(), {terminal.Rows(), terminal.Columns()});
  for (int shownRow = 1; shownRow <= terminal.Rows(); ++shownRow) {
    const int row = shownRow + first - 1;
    for (int column = 1; column <= terminal.Columns(); ++column) {
      const testing::VtermCell shown = terminal.Cell(shownRow, column);
      const char32_t character = shown.character == 0 ? U' ' : shown.character;
      char32_t expected = U' ';
      int foreground = -1, background = -1;
      if (row <= Screen::kRows && column <= Screen::kColumns) {
        const Cell& cell = model.At(row, column);
        expected = DecodeUtf8(CellGlyph(cell.character)).value_or(U'?');
        foreground = PaletteIndex(cell.attribute & 0x0F);
        background = PaletteIndex((cell.attribute >> 4) & 0x07);
      }
      if ((character != expected || shown.foreground != foreground || shown.background != background) &&
          ++mismatches <= 5) {
        ADD_FAILURE() << when << ": cell " << row << "," << column << " shows U+" << std::hex
                      << static_cast<int>(character) << " in " << std::dec << shown.foreground << " on "
                      << shown.background << ", the model has U+" << std::hex << static_cast<int>(expected)
                      << " in " << std::dec << foreground << " on " << background;
      }
    }
  }
  const ScreenPosition position = model.Position();
  const int column = std::min(position.column, Screen::kColumns);
  const int cursorRow = position.row - first + 1;
  const bool onScreen = cursorRow <= terminal.Rows() && column <= terminal.Columns();
  if (model.Cursor() == CursorShape::Hidden || !onScreen) {
    EXPECT_FALSE(terminal.CursorVisible()) << when;
    return;
  }
  EXPECT_TRUE(terminal.CursorVisible()) << when;
  EXPECT_EQ(terminal.CursorRow(), cursorRow) << when;
  EXPECT_EQ(terminal.CursorColumn(), column) << when;
  EXPECT_EQ(terminal.CursorShape(), model.Cursor() == CursorShape::HalfBlock ? VTERM_PROP_CURSORSHAPE_BLOCK
                                                                            : VTERM_PROP_CURSORSHAPE_UNDERLINE)
      << when;
}

struct Mirror {
  Mirror(int rows, int columns, bool backgroundColourErase = true)
      : terminal(rows, columns), size{rows, columns}, backgroundColourErase(backgroundColourErase) {}
  void Paint() { Feed(painter.Paint(model, model.TakeChanges(), size)); }
  void Feed(const std::string& bytes) { terminal.Feed(backgroundColourErase ? bytes : WithoutColourErase(bytes)); }

  // The bytes as a terminal without background colour erase takes them (GNU
  // screen's default): a row that a line feed scrolls in is blank in the
  // terminal's own colours, whatever colours are set. libvterm erases in the
  // current ones, so each line feed is wrapped in a reset and the colours
  // last set.
  std::string WithoutColourErase(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        out += "\x1b[0m\n" + colours;
        continue;
      }
      out += bytes[i];
      if (bytes.compare(i, 2, "\x1b[") != 0) continue;
      std::size_t final = i + 2;
      while (final < bytes.size() && (bytes[final] < 0x40 || bytes[final] > 0x7E)) ++final;
      if (final < bytes.size() && bytes[final] == 'm') colours = bytes.substr(i, final - i + 1);
    }
    return out;
  }

  Screen model;
  ScreenPainter painter{false};
  VtermScreen terminal;
  TerminalSize size;
  bool backgroundColourErase;
  std::string colours;  // the colours last set, for WithoutColourErase
};

void PrintTitle(Screen& screen) {
  screen.SetColours(10, 4);
  screen.Clear();
  screen.MoveToRow(10);
  screen.Print("  Pi-Berechnung nach Euler (1707 - 1783)", true);
  screen.MoveToRow(24);
  screen.Print("              ... weiter mit beliebiger Taste", true);
  screen.SetCursor(CursorShape::Hidden);
}

TEST(ScreenPainterTest, ColoursAreLightGreenOnRedByPaletteIndex) {
  Mirror mirror(25, 80);
  PrintTitle(mirror.model);
  const std::string bytes = mirror.painter.Paint(mirror.model, mirror.model.TakeChanges(), mirror.size);
  EXPECT_NE(bytes.find("\x1b[0;92;41m"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[1;24r"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[?1049"), std::string::npos);  // never the alternate screen
  EXPECT_EQ(bytes.find("\x1b" "c"), std::string::npos);     // never a reset
  mirror.terminal.Feed(bytes);
  EXPECT_EQ(mirror.terminal.Cell(9, 3).character, U'P');
  EXPECT_EQ(mirror.terminal.Cell(9, 3).foreground, 10);
  EXPECT_EQ(mirror.terminal.Cell(9, 3).background, 1);
  EXPECT_EQ(mirror.terminal.Cell(25, 80).background, 1);
  ExpectMirrors(mirror.terminal, mirror.model, "title");
}

TEST(ScreenPainterTest, EveryCodeIsShownAsItsGlyphAndNoneAsAControl) {
  Mirror mirror(25, 80);
  mirror.model.SetColours(10, 4);
  mirror.model.Clear();
  for (int code = 0; code < 256; ++code) mirror.model.PutCharacter(static_cast<std::uint8_t>(code));
  mirror.model.SetCursor(CursorShape::Hidden);
  const std::string bytes = mirror.painter.Paint(mirror.model, mirror.model.TakeChanges(), mirror.size);
  EXPECT_EQ(bytes.find('\a'), std::string::npos);
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  mirror.terminal.Feed(bytes);
  EXPECT_EQ(mirror.terminal.Bells(), 0);
  ExpectMirrors(mirror.terminal, mirror.model, "all 256 codes");
  // The PC's pictograms for the control codes, which the painter holds
  // itself rather than taking from the code page table that ExpectMirrors
  // compares with: 0x00 is a blank, then 0x01 to 0x1F.
  const std::u32string pictograms = U" \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640"
                                    U"\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191"
                                    U"\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC";
  ASSERT_EQ(pictograms.size(), 32u);
  for (int code = 0; code < 32; ++code) {
    const char32_t shown = mirror.terminal.Cell(1, code + 1).character;
    EXPECT_EQ(shown == 0 ? U' ' : shown, pictograms[static_cast<std::size_t>(code)]) << "code " << code;
  }
  EXPECT_EQ(mirror.terminal.Cell(2, 48).character, U'\u2302');  // 0x7F
  EXPECT_EQ(mirror.terminal.Cell(2, 53).character, U'\u00E4');  // 0x84
  EXPECT_EQ(mirror.terminal.Cell(4, 16).character, U'\u00A0');  // 0xFF
}

// Random printing, scrolling, clearing and cursor moves, each step painted
// and compared cell by cell, on terminals of the model's size, larger and
// smaller ones.
TEST(ScreenPainterTest, TerminalMirrorsTheModelThroughRandomChanges) {
  struct Case {
    TerminalSize size;
    bool backgroundColourErase = true;
  };
  const Case cases[] = {{{25, 80}}, {{24, 80}}, {{30, 100}}, {{20, 60}}, {{26, 79}}, {{5, 10}},
                        {{25, 80}, false}, {{30, 100}, false}, {{26, 40}, false}};
  for (const auto& [size, backgroundColourErase] : cases) {
    SCOPED_TRACE(backgroundColourErase ? "background colour erase" : "no background colour erase");
    Mirror mirror(size.rows, size.columns, backgroundColourErase);
    std::mt19937 random(static_cast<unsigned>(size.rows * 1000 + size.columns));
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    mirror.model.SetColours(10, 4);
    mirror.model.Clear();
    mirror.Paint();
    for (int step = 0; step < 400; ++step) {
      switch (pick(0, 9)) {
        case 0:
          if (pick(0, 10) == 0) {
            mirror.model.SetColours(pick(0, 15), pick(0, 7));
            mirror.model.Clear();
          }
          break;
        case 1: mirror.model.MoveTo({pick(1, 24), pick(1, 81)}); break;
        case 2: mirror.model.SetCursor(static_cast<CursorShape>(pick(0, 2))); break;
        case 3: {
          std::string text(static_cast<std::size_t>(pick(0, 3)), '\0');
          for (char& c : text) c = static_cast<char>(pick(0, 255));
          for (char c : text) mirror.model.PutCharacter(static_cast<std::uint8_t>(c));
          break;
        }
        case 4: {
          const int lines = pick(1, 30);  // at times more than the scroll area holds
          for (int i = 0; i < lines; ++i) mirror.model.LineEnd();
          break;
        }
        default: {
          std::string text(static_cast<std::size_t>(pick(0, 90)), ' ');
          for (char& c : text) c = static_cast<char>(pick(32, 126));
          mirror.model.Print(text, pick(0, 1) == 1);
          break;
        }
      }
      mirror.Paint();
      ExpectMirrors(mirror.terminal, mirror.model,
                    std::to_string(size.rows) + "x" + std::to_string(size.columns) + " step " + std::to_string(step));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(ScreenPainterTest, ScrollingUsesTheScrollAreaAndLeavesRow25Alone) {
  Mirror mirror(25, 80);
  mirror.model.SetColours(10, 4);
  mirror.model.Clear();
  mirror.model.SetCursor(CursorShape::Hidden);
  mirror.Paint();
  // Something only the terminal has on row 25: scrolling must not move it.
  mirror.terminal.Feed("\x1b[25;1HX");
  for (int line = 0; line < 40; ++line) mirror.model.Print("line " + std::to_string(line), true);
  const std::string bytes = mirror.painter.Paint(mirror.model, mirror.model.TakeChanges(), mirror.size);
  // 40 line ends from row 1: 23 moves and 17 scrolls, done by the terminal.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 17);
  mirror.terminal.Feed(bytes);
  EXPECT_EQ(mirror.terminal.Cell(25, 1).character, U'X');
  EXPECT_EQ(mirror.terminal.RowText(23).substr(0, 7), "line 39");
  EXPECT_EQ(mirror.terminal.RowText(1).substr(0, 7), "line 17");
}

TEST(ScreenPainterTest, AnUnchangedModelSendsNothingButTheCursor) {
  Mirror mirror(25, 80);
  PrintTitle(mirror.model);
  mirror.Paint();
  EXPECT_EQ(mirror.painter.Paint(mirror.model, mirror.model.TakeChanges(), mirror.size), "");
  mirror.model.MoveTo({5, 7});
  mirror.model.SetCursor(CursorShape::Underline);
  mirror.model.TakeChanges();
  EXPECT_EQ(mirror.painter.Paint(mirror.model, {}, mirror.size), "\x1b[5;7H\x1b[4 q\x1b[?25h");
  EXPECT_EQ(mirror.painter.Paint(mirror.model, {}, mirror.size), "");
}

TEST(ScreenPainterTest, OnlyTheCellsThatChangedAreSent) {
  Mirror mirror(25, 80);
  PrintTitle(mirror.model);
  mirror.Paint();
  mirror.model.MoveTo({5, 1});
  mirror.model.Print(" 1415", false);
  EXPECT_EQ(mirror.painter.Paint(mirror.model, mirror.model.TakeChanges(), mirror.size), "\x1b[5;2H1415");
  mirror.model.Print(" 9265", false);
  EXPECT_EQ(mirror.painter.Paint(mirror.model, mirror.model.TakeChanges(), mirror.size), " 9265");
  // Printing over a text what it already says sends nothing.
  mirror.model.MoveTo({5, 1});
  mirror.model.Print(" 1415", false);
  EXPECT_EQ(mirror.painter.Paint(mirror.model, mirror.model.TakeChanges(), mirror.size), "");
}

TEST(ScreenPainterTest, ForgetOrAResizeRedrawsEverything) {
  Mirror mirror(25, 80);
  PrintTitle(mirror.model);
  mirror.Paint();
  mirror.terminal.Feed("\x1b[0m\x1b[2Jgarbage");  // the terminal lost its contents
  mirror.painter.Forget();
  mirror.Paint();
  ExpectMirrors(mirror.terminal, mirror.model, "after Forget");

  VtermScreen smaller(20, 50);
  smaller.Feed(mirror.painter.Paint(mirror.model, {}, {20, 50}));
  ExpectMirrors(smaller, mirror.model, "resized to 20x50");
}

TEST(ScreenPainterTest, LinuxConsoleGetsItsOwnCursorShapes) {
  ScreenPainter painter(true);
  Screen model;
  model.SetCursor(CursorShape::HalfBlock);
  EXPECT_NE(painter.Paint(model, model.TakeChanges(), {}).find("\x1b[?4c"), std::string::npos);
  model.SetCursor(CursorShape::Underline);
  EXPECT_NE(painter.Paint(model, model.TakeChanges(), {}).find("\x1b[?2c"), std::string::npos);
  char leave[128];
  const std::string bytes(leave, FormatLeave(leave, sizeof leave, {3, false}, {.linuxConsole = true}));
  EXPECT_NE(bytes.find("\x1b[?0c"), std::string::npos);
  EXPECT_EQ(bytes.find(" q"), std::string::npos);
}

TEST(ScreenPainterTest, LeavePlaceIsColumnOneOfTheRowBelowTheLastText) {
  struct Case {
    ScreenPosition position;
    TerminalSize size;
    LeavePlace place;
  };
  const Case cases[] = {
      {{8, 1}, {25, 80}, {8, false}},    // after a line end: that row
      {{3, 20}, {25, 80}, {3, true}},    // mid-row: a line feed below it
      {{24, 1}, {25, 80}, {24, false}},
      {{24, 81}, {25, 80}, {24, true}},
      {{24, 1}, {24, 80}, {24, false}},
      // Fewer rows: the rows shown follow the print position.
      {{22, 1}, {20, 80}, {20, false}},
      {{23, 20}, {12, 40}, {12, true}},
      {{3, 1}, {12, 40}, {3, false}},
      {{5, 1}, {0, 0}, {1, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeavePlaceFor(c.position, c.size), c.place) << c.position.row << "," << c.position.column;
  }
}

TEST(ScreenPainterTest, LeavingGivesTheTerminalBackItsColoursScrollingAndCursor) {
  Mirror mirror(25, 80);
  mirror.model.SetColours(10, 4);
  mirror.model.Clear();
  for (int line = 0; line < 30; ++line) mirror.model.Print("line " + std::to_string(line), true);
  mirror.model.Print("last", false);
  mirror.model.SetCursor(CursorShape::HalfBlock);
  mirror.Paint();

  char leave[128];
  const LeavePlace place = LeavePlaceFor(mirror.model.Position(), mirror.size);
  mirror.terminal.Feed(std::string(leave, FormatLeave(leave, sizeof leave, place, {.cancelFirst = true})));
  EXPECT_TRUE(mirror.terminal.CursorVisible());
  EXPECT_EQ(mirror.terminal.CursorRow(), 25);
  EXPECT_EQ(mirror.terminal.CursorColumn(), 1);
  EXPECT_EQ(mirror.terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  // The listing stays; what comes after it is in the terminal's colours.
  EXPECT_EQ(mirror.terminal.RowText(24).substr(0, 4), "last");
  mirror.terminal.Feed("$ ");
  EXPECT_EQ(mirror.terminal.Cell(25, 1).background, -1);
  EXPECT_EQ(mirror.terminal.Cell(25, 3).background, 1);
  // The whole screen scrolls again: a line feed on row 25 moves all up,
  // and the row it brings in is the terminal's own.
  mirror.terminal.Feed("\n");
  EXPECT_EQ(mirror.terminal.RowText(23).substr(0, 4), "last");
  EXPECT_EQ(mirror.terminal.RowText(24).substr(0, 2), "$ ");
  EXPECT_EQ(mirror.terminal.Cell(25, 1).background, -1);
  EXPECT_EQ(mirror.terminal.Cell(25, 80).background, -1);
}

TEST(ScreenPainterTest, LeaveIsCutToItsBufferAndWritesNoFurther) {
  char buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  EXPECT_EQ(FormatLeave(buffer, 8, {24, true}, {}), 8u);
  EXPECT_EQ(std::string(buffer, 8), std::string("\x1b[0m\x1b[r\x1b"));
  EXPECT_EQ(std::string(buffer + 8, 8), std::string(8, '#'));
}

}  // namespace
}  // namespace tarnovik
