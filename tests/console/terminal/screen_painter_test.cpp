#include "console/terminal/screen_painter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/terminal/paint_batch.h"

#include "console/model/text/utf8.h"
#include "support/pty/screen_checks.h"
#include "support/pty/vterm_screen.h"
#include "support/texts/cp437_texts.h"
#include "support/texts/expected_texts.h"

namespace tarnovik {
namespace {

using testing::VtermScreen;
using testing::WithoutTrailingBlanks;

// "25x80", for the messages.
std::string SizeName(TerminalSize size) { return std::to_string(size.rows) + "x" + std::to_string(size.columns); }

// The terminal's palette index of a PC colour number.
int PaletteIndex(int pcColour) {
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (pcColour & 8) + kAnsi[pcColour & 7];
}

// What the terminal shows for a model cell: its glyph in its colours.
testing::VtermCell ExpectedCell(const Cell& cell) {
  return {DecodeUtf8(CellGlyph(cell.character)).value_or(U'?'), PaletteIndex(cell.attribute & 0x0F),
          PaletteIndex((cell.attribute >> 4) & 0x07)};
}

// A terminal's cell, or a line of its scrollback, shows `expected` (a
// blank in the terminal's own colours: {U' ', -1, -1}); false, with the
// first few differences reported, when it does not.
bool SameCell(const testing::VtermCell& shown, const testing::VtermCell& expected, const std::string& where,
              int& mismatches) {
  const char32_t character = shown.character == 0 ? U' ' : shown.character;
  if (character == expected.character && shown.foreground == expected.foreground &&
      shown.background == expected.background)
    return true;
  if (++mismatches <= 5)
    ADD_FAILURE() << where << " shows U+" << std::hex << static_cast<int>(character) << " in " << std::dec
                  << shown.foreground << " on " << shown.background << ", expected U+" << std::hex
                  << static_cast<int>(expected.character) << " in " << std::dec << expected.foreground << " on "
                  << expected.background;
  return false;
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
      const testing::VtermCell expected = row <= Screen::kRows && column <= Screen::kColumns
                                              ? ExpectedCell(model.At(row, column))
                                              : testing::VtermCell{U' ', -1, -1};
      SameCell(terminal.Cell(shownRow, column), expected,
               when + ": cell " + std::to_string(row) + "," + std::to_string(column), mismatches);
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

// The terminal's scrollback from line `from` on holds exactly `rows`, in
// order: each model row clipped to the terminal's columns, blanks in the
// terminal's own colours beyond column 80.
void ExpectScrollback(const VtermScreen& terminal, const std::vector<ScreenRow>& rows, const std::string& when,
                      int from = 0) {
  ASSERT_EQ(terminal.ScrollbackLines() - from, static_cast<int>(rows.size())) << when << ": lines in the scrollback";
  int mismatches = 0;
  for (std::size_t line = 0; line < rows.size(); ++line) {
    const std::vector<testing::VtermCell>& cells = terminal.ScrollbackCells(from + static_cast<int>(line));
    for (std::size_t column = 0; column < cells.size(); ++column) {
      const testing::VtermCell expected =
          column < Screen::kColumns ? ExpectedCell(rows[line][column]) : testing::VtermCell{U' ', -1, -1};
      if (!SameCell(cells[column], expected,
                    when + ": scrollback line " + std::to_string(line) + ", column " + std::to_string(column + 1),
                    mismatches))
        break;
    }
  }
}

// The rows the bytes scroll at the bottom of the scroll area: line feeds
// and indexes (ESC D).
long Scrolls(std::string_view bytes) {
  long scrolls = std::count(bytes.begin(), bytes.end(), '\n');
  for (std::size_t at = bytes.find("\x1b" "D"); at != std::string_view::npos; at = bytes.find("\x1b" "D", at + 2))
    ++scrolls;
  return scrolls;
}

ScreenRow RowOf(const Screen& screen, int row) {
  ScreenRow cells;
  for (int column = 1; column <= Screen::kColumns; ++column)
    cells[static_cast<std::size_t>(column - 1)] = screen.At(row, column);
  return cells;
}

// A model and a terminal that shows it through a paint batch, as the
// renderers show it: Note after each change of the model (the console
// shows each), Paint when the batch is painted.
struct Mirror {
  Mirror(int rows, int columns, bool backgroundColourErase = true)
      : terminal(rows, columns), size{rows, columns}, backgroundColourErase(backgroundColourErase) {}
  bool Note() { return batch.Add(model, model.TakeChanges(), size); }
  std::string Bytes() {
    Note();
    return std::string(batch.Paint(size));
  }
  void Paint() { Feed(Bytes()); }
  // The screen cleared in the program's colours, light green on red, its
  // cursor hidden, as a listing has it.
  void ClearForListing() {
    model.SetColours(10, 4);
    model.Clear();
    model.SetCursor(CursorShape::Hidden);
  }
  void Feed(std::string_view bytes) { terminal.Feed(backgroundColourErase ? bytes : WithoutColourErase(bytes)); }

  // What the console does, with each row that scrolls off rows 1 to 24
  // noted in `gone` before it goes, character by character, for the
  // scrollback to be compared with: the print rules once more, apart from
  // those of the model.
  void LineEnd() {
    if (model.Position().row == Screen::kScrollRows) gone.push_back(RowOf(model, 1));
    model.LineEnd();
  }
  void Put(std::uint8_t character) {
    if (model.Position().column > Screen::kColumns) LineEnd();
    model.PutCharacter(character);
  }
  // True when the batch is due to be painted.
  bool Print(const std::string& text, bool lineEnd) {
    if (static_cast<int>(text.size()) > Screen::kColumns - model.Position().column + 1 &&
        model.Position().column != 1)
      LineEnd();
    for (char c : text) Put(static_cast<std::uint8_t>(c));
    if (lineEnd) LineEnd();
    return Note();
  }

  // The bytes as a terminal without background colour erase takes them (GNU
  // screen's default): a row that a line feed or an index (ESC D) scrolls
  // in is blank in the terminal's own colours, whatever colours are set.
  // libvterm erases in the current ones, so each is wrapped in a reset and
  // the colours last set.
  std::string WithoutColourErase(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' || bytes.compare(i, 2, "\x1b" "D") == 0) {
        out += "\x1b[0m" + std::string(bytes.substr(i, bytes[i] == '\n' ? 1 : 2)) + colours;
        if (bytes[i] != '\n') ++i;
        continue;
      }
      out += bytes[i];
      if (bytes.compare(i, 2, "\x1b[") != 0) continue;
      std::size_t final = i + 2;
      while (final < bytes.size() && (bytes[final] < 0x40 || bytes[final] > 0x7E)) ++final;
      if (final < bytes.size() && bytes[final] == 'm') colours = std::string(bytes.substr(i, final - i + 1));
    }
    return out;
  }

  Screen model;
  PaintBatch batch{false};
  VtermScreen terminal;
  TerminalSize size;
  bool backgroundColourErase;
  std::string colours;  // the colours last set, for WithoutColourErase
  std::vector<ScreenRow> gone;  // the rows scrolled off, in order
};

void PrintTitle(Screen& screen) {
  screen.SetColours(10, 4);
  screen.Clear();
  screen.MoveToRow(10);
  screen.Print(testing::Cp437(testing::expected::title), true);
  screen.MoveToRow(24);
  screen.Print(testing::Cp437(testing::expected::continueLine), true);
  screen.SetCursor(CursorShape::Hidden);
}

TEST(ScreenPainterTest, ColoursAreLightGreenOnRedByPaletteIndex) {
  Mirror mirror(25, 80);
  PrintTitle(mirror.model);
  const std::string bytes = mirror.Bytes();
  EXPECT_NE(bytes.find("\x1b[0;92;41m"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[1;25r"), std::string::npos);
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
  const std::string bytes = mirror.Bytes();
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

// Random printing, scrolling, clearing and cursor moves, each change noted
// as the console notes it, each step painted and compared cell by cell, on
// terminals of the model's size, larger and smaller ones. Where the
// terminal shows rows 1 to 24 from its first row (24 rows or more), its
// scrollback holds every row that scrolled off, in order, each once.
TEST(ScreenPainterTest, TerminalMirrorsTheModelThroughRandomChanges) {
  struct Case {
    TerminalSize size;
    bool backgroundColourErase = true;
  };
  const Case cases[] = {{{25, 80}}, {{24, 80}}, {{30, 100}}, {{20, 60}}, {{26, 79}}, {{5, 10}},
                        {{25, 80}, false}, {{30, 100}, false}, {{26, 40}, false}};
  for (const auto& [size, backgroundColourErase] : cases) {
    const std::string name = SizeName(size);
    SCOPED_TRACE(name + (backgroundColourErase ? ", background colour erase" : ", no background colour erase"));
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
          } else if (pick(0, 3) == 0) {
            mirror.model.SetColours(pick(0, 15), pick(0, 7));  // rows scrolled in take these
          }
          break;
        case 1: mirror.model.MoveTo({pick(1, 24), pick(1, 81)}); break;
        case 2: mirror.model.SetCursor(static_cast<CursorShape>(pick(0, 2))); break;
        case 3: {
          const int characters = pick(0, 3);
          for (int i = 0; i < characters; ++i) {
            mirror.Put(static_cast<std::uint8_t>(pick(0, 255)));
            mirror.Note();
          }
          break;
        }
        case 4: {
          const int lines = pick(1, 30);  // at times more than the scroll area holds
          for (int i = 0; i < lines; ++i) {
            mirror.LineEnd();
            mirror.Note();
          }
          break;
        }
        default: {
          std::string text(static_cast<std::size_t>(pick(0, 90)), ' ');
          for (char& c : text) c = static_cast<char>(pick(32, 126));
          mirror.Print(text, pick(0, 1) == 1);
          break;
        }
      }
      mirror.Note();
      if (pick(0, 2) != 0) continue;  // painted now and then, as a batch is
      mirror.Paint();
      const std::string when = name + " step " + std::to_string(step);
      ExpectMirrors(mirror.terminal, mirror.model, when);
      if (size.rows >= Screen::kScrollRows) ExpectScrollback(mirror.terminal, mirror.gone, when);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A listing's line ends in one batch: each row that scrolled off is painted
// as it was when it left, then goes off the top of the terminal with one
// index (CR ESC D), into the scrollback, in order and once; the screen is
// the model's, row 25 blank in its colours. Few bytes: the rows that leave
// at once are painted where they stand, the rest streamed, a row and an
// index each.
TEST(ScreenPainterTest, ScrollsInOneBatchPushEachRowOnceInOrder) {
  struct Case {
    TerminalSize size;
    bool backgroundColourErase = true;
  };
  const Case cases[] = {{{25, 80}}, {{24, 80}}, {{30, 100}}, {{25, 60}}, {{25, 80}, false}};
  for (const auto& [size, backgroundColourErase] : cases) {
    for (const int scrolls : {1, 2, 23, 24, 25, 47, 100, 400}) {
      const std::string when = SizeName(size) + (backgroundColourErase ? "" : " without colour erase") + ", " +
                               std::to_string(scrolls) + " scrolls";
      SCOPED_TRACE(when);
      Mirror mirror(size.rows, size.columns, backgroundColourErase);
      mirror.ClearForListing();
      for (int line = 1; line <= 23; ++line) mirror.Print("first screen " + std::to_string(line), true);
      mirror.Print(" 1415 9265", false);  // a row half printed at the paint
      mirror.Paint();
      ASSERT_EQ(mirror.terminal.ScrollbackLines(), 0);

      mirror.Print(" 3589", true);
      for (int line = 1; line < scrolls; ++line) {
        // Some rows in other colours, which a row keeps when it goes.
        if (line % 7 == 0) mirror.model.SetColours(14, 1);
        mirror.Print(std::string(static_cast<std::size_t>(line % 76), '-') + std::to_string(line), true);
        if (line % 7 == 0) mirror.model.SetColours(10, 4);
      }
      mirror.Print(" 2643", false);
      ASSERT_EQ(static_cast<int>(mirror.gone.size()), scrolls);
      const std::string bytes = mirror.Bytes();
      mirror.Feed(bytes);
      EXPECT_EQ(Scrolls(bytes), scrolls);
      ExpectScrollback(mirror.terminal, mirror.gone, when);
      ExpectMirrors(mirror.terminal, mirror.model, when);
      // Each row that left no more than once in full, with its CR ESC D and
      // the colours of every seventh row (20 bytes); beyond column 80 the
      // terminal's own colours for the index, and the model's again.
      const std::size_t columns = static_cast<std::size_t>(std::min(size.columns, Screen::kColumns));
      const std::size_t colours = size.columns > Screen::kColumns ? 14 : 0;
      EXPECT_LE(bytes.size(), static_cast<std::size_t>(scrolls) * (columns + 3 + colours + 6) + 24 * 20 + 200)
          << when;
    }
  }
}

// A listing painted whenever the batch says it is due, as the renderers
// paint it: however fast the rows come, no paint holds much more than 64
// KiB, and the rows reach the scrollback all the same.
TEST(ScreenPainterTest, ALongListingIsPaintedInPiecesOfAtMost64KiB) {
  Mirror mirror(25, 80);
  mirror.ClearForListing();
  mirror.Paint();
  std::size_t largest = 0;
  int paints = 0;
  for (int row = 0; row < 2185; ++row) {
    for (int group = 0; group < 15; ++group) {
      if (!mirror.Print(" " + std::to_string(1000 + (row * 15 + group) % 9000), false)) continue;
      const std::string_view bytes = mirror.batch.Paint(mirror.size);
      largest = std::max(largest, bytes.size());
      ++paints;
      mirror.Feed(bytes);
    }
    mirror.Print("", true);
  }
  mirror.Paint();
  EXPECT_LE(largest, 64u * 1024) << paints << " paints";
  EXPECT_GE(paints, 2185 * 83 / (64 * 1024));
  ExpectScrollback(mirror.terminal, mirror.gone, "the listing");
  ExpectMirrors(mirror.terminal, mirror.model, "the listing");
}

TEST(ScreenPainterTest, ScrollingGoesThroughRow25AndLeavesItBlank) {
  Mirror mirror(25, 80);
  mirror.ClearForListing();
  mirror.Paint();
  for (int line = 0; line < 40; ++line) mirror.Print("line " + std::to_string(line), true);
  const std::string bytes = mirror.Bytes();
  // 40 line ends from row 1: 23 moves and 17 scrolls, done by the terminal.
  EXPECT_EQ(Scrolls(bytes), 17);
  mirror.terminal.Feed(bytes);
  EXPECT_EQ(mirror.terminal.RowText(23).substr(0, 7), "line 39");
  EXPECT_EQ(mirror.terminal.RowText(1).substr(0, 7), "line 17");
  ASSERT_EQ(mirror.terminal.ScrollbackLines(), 17);
  EXPECT_EQ(mirror.terminal.ScrollbackText(0).substr(0, 7), "line 0 ");
  EXPECT_EQ(mirror.terminal.ScrollbackText(16).substr(0, 7), "line 16");
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(mirror.terminal.Cell(25, column).background, 1) << column;
    EXPECT_EQ(mirror.terminal.Cell(24, column).background, 1) << column;
  }
  EXPECT_EQ(mirror.terminal.RowText(25), std::string(80, ' '));
}

// What the terminal showed when the program started (a shell's lines above
// the cursor) goes up into its scrollback on the first paint, each line
// once, in order, and no blank line with them, however far down the
// cursor stood; the screen is the model's.
TEST(ScreenPainterTest, FirstPaintKeepsWhatTheTerminalShowedInItsScrollback) {
  const TerminalSize sizes[] = {{25, 80}, {24, 80}, {30, 100}, {12, 40}};
  for (const TerminalSize size : sizes) {
    for (const int lines : {0, 1, 5, 11, 23, 24, 60}) {
      const std::string when = SizeName(size) + ", " + std::to_string(lines) + " lines";
      SCOPED_TRACE(when);
      Mirror mirror(size.rows, size.columns);
      std::string shell;
      for (int line = 1; line <= lines; ++line) shell += "$ line " + std::to_string(line) + "\r\n";
      mirror.terminal.Feed(shell);
      PrintTitle(mirror.model);
      mirror.Paint();
      ASSERT_EQ(mirror.terminal.ScrollbackLines(), lines);
      for (int line = 0; line < lines; ++line) {
        EXPECT_EQ(WithoutTrailingBlanks(mirror.terminal.ScrollbackText(line)), "$ line " + std::to_string(line + 1));
      }
      ExpectMirrors(mirror.terminal, mirror.model, when);
    }
  }
}

// A redraw after a resize, or after a stop, shows the screen again where
// it is: nothing goes into the scrollback that went there before, and the
// rows that scroll off afterwards follow those before, each once.
TEST(ScreenPainterTest, RepaintAfterAResizePushesNoRowTwice) {
  Mirror mirror(25, 80);
  mirror.ClearForListing();
  for (int line = 1; line <= 40; ++line) mirror.Print("line " + std::to_string(line), true);
  mirror.Paint();
  ExpectScrollback(mirror.terminal, mirror.gone, "before the resize");
  const TerminalSize sizes[] = {{30, 100}, {25, 80}, {24, 80}, {25, 80}};
  for (const TerminalSize size : sizes) {
    const std::string when = "resized to " + SizeName(size);
    mirror.terminal.Resize(size.rows, size.columns);
    mirror.size = size;
    const int before = mirror.terminal.ScrollbackLines();  // the terminal's own doing on a resize aside
    mirror.Feed(mirror.batch.Repaint(size));
    EXPECT_EQ(mirror.terminal.ScrollbackLines(), before) << when;
    ExpectMirrors(mirror.terminal, mirror.model, when);
  }
  // Rows that left the view between the last paint and a redraw go along.
  const int before = mirror.terminal.ScrollbackLines();
  const std::size_t gone = mirror.gone.size();
  for (int line = 41; line <= 45; ++line) mirror.Print("line " + std::to_string(line), true);
  mirror.Feed(mirror.batch.Repaint(mirror.size));
  ExpectScrollback(mirror.terminal, {mirror.gone.begin() + static_cast<std::ptrdiff_t>(gone), mirror.gone.end()},
                   "after the redraw", before);
  ExpectMirrors(mirror.terminal, mirror.model, "after the redraw");
}

// On fewer than 24 rows the view follows the print position: rows go into
// the scrollback as they pass out of the view's top, whether the view
// moves down or rows 1 to 24 scroll, each once (a view that moves back up
// and down again pushes nothing twice), and after a clearing the new rows
// do. A listing from row 1 is there whole, in order, with the screen.
TEST(ScreenPainterTest, ShortTerminalKeepsTheRowsThatPassOutOfView) {
  // (libvterm keeps nothing that scrolls off a single row.)
  for (const TerminalSize size : {TerminalSize{12, 40}, TerminalSize{23, 80}, TerminalSize{2, 80}}) {
    const std::string when = SizeName(size);
    SCOPED_TRACE(when);
    Mirror mirror(size.rows, size.columns);
    mirror.ClearForListing();
    mirror.Print("before the clearing", true);
    mirror.Paint();
    mirror.model.Clear();
    mirror.Note();
    std::vector<std::string> listing;
    for (int line = 1; line <= 60; ++line) {
      listing.push_back("line " + std::to_string(line));
      mirror.Print(listing.back(), true);
      if (line == 30) {
        // Up a few rows and back: the rows the view passes again stay put.
        const ScreenPosition at = mirror.model.Position();
        mirror.model.MoveTo({at.row - 3, 1});
        mirror.Note();
        mirror.Paint();
        mirror.model.MoveTo(at);
        mirror.Note();
      }
      if (line % 7 == 0) mirror.Paint();
    }
    mirror.Paint();
    ExpectMirrors(mirror.terminal, mirror.model, when);
    std::vector<std::string> shown;
    for (int line = 0; line < mirror.terminal.ScrollbackLines(); ++line)
      shown.push_back(WithoutTrailingBlanks(mirror.terminal.ScrollbackText(line)));
    for (int row = 1; row <= size.rows; ++row) shown.push_back(testing::Trimmed(mirror.terminal, row));
    const auto start = std::find(shown.begin(), shown.end(), "line 1");
    ASSERT_NE(start, shown.end());
    // The row printed before the clearing, which the clearing took away
    // while it was in view, is not in the scrollback.
    EXPECT_EQ(std::find(shown.begin(), start, "before the clearing"), start);
    const std::vector<std::string> after(start, start + std::min<std::ptrdiff_t>(shown.end() - start, 60));
    EXPECT_EQ(after, listing);
  }
}

TEST(ScreenPainterTest, AnUnchangedModelSendsNothingButTheCursor) {
  Mirror mirror(25, 80);
  PrintTitle(mirror.model);
  mirror.Paint();
  EXPECT_EQ(mirror.Bytes(), "");
  mirror.model.MoveTo({5, 7});
  mirror.model.SetCursor(CursorShape::Underline);
  EXPECT_EQ(mirror.Bytes(), "\x1b[5;7H\x1b[4 q\x1b[?25h");
  EXPECT_EQ(mirror.Bytes(), "");
}

TEST(ScreenPainterTest, OnlyTheCellsThatChangedAreSent) {
  Mirror mirror(25, 80);
  PrintTitle(mirror.model);
  mirror.Paint();
  mirror.model.MoveTo({5, 1});
  mirror.model.Print(" 1415", false);
  EXPECT_EQ(mirror.Bytes(), "\x1b[5;2H1415");
  mirror.model.Print(" 9265", false);
  EXPECT_EQ(mirror.Bytes(), " 9265");
  // Printing over a text what it already says sends nothing.
  mirror.model.MoveTo({5, 1});
  mirror.model.Print(" 1415", false);
  EXPECT_EQ(mirror.Bytes(), "");
}

TEST(ScreenPainterTest, ForgetOrAResizeRedrawsEverything) {
  Mirror mirror(25, 80);
  PrintTitle(mirror.model);
  mirror.Paint();
  mirror.terminal.Feed("\x1b[0m\x1b[2Jgarbage");  // the terminal lost its contents
  mirror.Feed(mirror.batch.Repaint(mirror.size));
  ExpectMirrors(mirror.terminal, mirror.model, "after Forget");

  VtermScreen smaller(20, 50);
  smaller.Feed(mirror.batch.Repaint({20, 50}));
  ExpectMirrors(smaller, mirror.model, "resized to 20x50");
}

TEST(ScreenPainterTest, LinuxConsoleGetsItsOwnCursorShapes) {
  ScreenPainter painter(true);
  Screen model;
  model.SetCursor(CursorShape::HalfBlock);
  EXPECT_NE(painter.Paint(model, {}).find("\x1b[?4c"), std::string::npos);
  model.SetCursor(CursorShape::Underline);
  EXPECT_NE(painter.Paint(model, {}).find("\x1b[?2c"), std::string::npos);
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
  // A line feed on row 25 moves all up, and the row it brings in is the
  // terminal's own.
  mirror.terminal.Feed("\n");
  EXPECT_EQ(mirror.terminal.RowText(23).substr(0, 4), "last");
  EXPECT_EQ(mirror.terminal.RowText(24).substr(0, 2), "$ ");
  EXPECT_EQ(mirror.terminal.Cell(25, 1).background, -1);
  EXPECT_EQ(mirror.terminal.Cell(25, 80).background, -1);

  // The whole screen scrolls again, rows below the scroll area of rows 1 to
  // 25 included: on a taller terminal a line feed on its last row moves all
  // up, where before the leave it would not have moved a row.
  Mirror tall(30, 80);
  tall.model.SetColours(10, 4);
  tall.model.Clear();
  tall.model.Print("first", true);
  tall.model.Print("second", true);
  tall.Paint();
  const LeavePlace tallPlace = LeavePlaceFor(tall.model.Position(), tall.size);
  tall.terminal.Feed(std::string(leave, FormatLeave(leave, sizeof leave, tallPlace, {})));
  tall.terminal.Feed("\x1b[30;1H\n");
  EXPECT_EQ(tall.terminal.RowText(1).substr(0, 6), "second");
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
