#pragma once
// Brings a terminal from what it shows to what the screen model holds, as a
// string of bytes (escape sequences and UTF-8 text). Pure: it remembers
// only what it has told the terminal (cells, colours, cursor), so it sends
// no more than the cells that differ. The model's 80 by 25 cells stand at
// the top left; a terminal with fewer columns shows what fits, clipped cell
// by cell, never wrapped; one with fewer than 25 rows shows the rows around
// the print position (FirstShownRow), so that the line being typed or
// printed is always in view.
//
// Rows that leave the top of the view go off the top of the terminal, each
// painted as it was when it left, so that the terminal's scrollback keeps
// every one of them, in order, once. The scroll area is rows 1 to 25, or
// the whole terminal where it has fewer: row 25 is blank and never printed
// on, so scrolling it along shows the model's screen (its blank row moves
// up into row 24, which the model scrolls in blank), and on a terminal of
// 25 rows the area is the whole screen, whose lines every terminal keeps.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/model/screen.h"

namespace tarnovik {

struct TerminalSize {
  int rows = Screen::kRows;
  int columns = Screen::kColumns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// One row of the model's cells.
using ScreenRow = std::array<Cell, Screen::kColumns>;

class ScreenPainter {
 public:
  explicit ScreenPainter(bool linuxConsole);

  // The bytes for the terminal to show `screen`. `leftView` holds the rows
  // that have left the top of the view since the last call, in order, as
  // they were when they left (PaintBatch gathers them); each goes into the
  // terminal's scrollback. The first call pushes what the terminal showed
  // before into its scrollback, then draws every cell over it; the first
  // after Forget or a change of `size` draws every cell anew in place.
  // The bytes stay valid until the next call.
  std::string_view Paint(const Screen& screen, TerminalSize size, std::span<const ScreenRow> leftView = {});

  // The terminal's state is unknown (after a stop, or once it was left).
  void Forget() { known_ = false; }

 private:
  // The bytes of a paint are made in one buffer, had at the start: a paint
  // of the most rows a batch holds (PaintBatch) and a screen beside fits,
  // so painting allocates nothing, even once memory has run out.
  static constexpr std::size_t kBytesReserved = 96 * 1024;

  // A cell the terminal may show anything in: no model cell equals it.
  static constexpr Cell kUnknownCell{0, 0xFF};
  // The attribute set: the terminal's own colours (no model cell has it).
  static constexpr std::uint8_t kTerminalColours = 0xFE;

  void Start(std::string& out, TerminalSize size);
  void ScrollOff(std::string& out, const Screen& screen, std::span<const ScreenRow> leftView);
  void ScrollOneRow(std::string& out);  // at the bottom of the scroll area
  // Terminal row `row` to show `cells` (a model row of 80).
  void DrawRow(std::string& out, int row, const Cell* cells);
  void MoveCursor(std::string& out, int row, int column);
  void SetAttribute(std::string& out, std::uint8_t attribute);
  void ShowCursor(std::string& out, const Screen& screen);
  void SetCursorVisible(std::string& out, bool visible);

  // The terminal's rows that scroll: 1 to AreaRows(); the rows of the view
  // that a scroll carries off, the model's rows 1 to 24 or the rows shown
  // of them: 1 to ViewScrollRows().
  int AreaRows() const;
  int ViewScrollRows() const;
  int ShownRows() const { return AreaRows(); }
  Cell& ShownCell(int row, int column) {
    return shown_[static_cast<std::size_t>((row - 1) * Screen::kColumns + (column - 1))];
  }

  bool linuxConsole_;
  bool known_ = false;
  bool started_ = false;  // the terminal's own lines have gone into its scrollback
  TerminalSize size_;
  int firstRow_ = 1;  // the model row on the terminal's first row
  std::optional<std::uint8_t> attribute_;
  std::optional<bool> cursorVisible_;
  std::optional<CursorShape> cursorShape_;
  // Where the terminal's cursor stands, if known. A column past the
  // terminal's last one: the row is known, the column not (the cursor
  // waits to wrap there).
  std::optional<ScreenPosition> at_;
  std::array<Cell, Screen::kRows * Screen::kColumns> shown_{};  // what the terminal's rows 1 to 25 show
  std::string bytes_;
};

// The model's row shown on the terminal's first row (screen.h).
int FirstShownRow(ScreenPosition position, TerminalSize size);

// The UTF-8 text of one code page 437 cell. Codes 0x00 to 0x1F and 0x7F are
// shown as the PC shows them (the pictograms), never sent as controls.
const std::string& CellGlyph(std::uint8_t character);

// Where the cursor goes when the program leaves: column 1 of `row`, then a
// line feed when `lineFeed` (the last text ends mid-row, or the row below
// it lies past the terminal's last row).
struct LeavePlace {
  int row = 1;
  bool lineFeed = false;
  friend bool operator==(const LeavePlace&, const LeavePlace&) = default;
};
LeavePlace LeavePlaceFor(ScreenPosition position, TerminalSize size);

struct LeaveOptions {
  bool linuxConsole = false;
  bool restoreMetaSendsEscape = false;
  bool cancelFirst = false;  // output may have been cut off mid-sequence
};

// The bytes that give the terminal back: its own colours (before any line
// feed, or the new row would take the red), the whole screen scrolling, its
// own cursor shape, the cursor visible at the leave place. Writes into
// `out` and returns the length; touches nothing else (signal handlers use
// it).
std::size_t FormatLeave(char* out, std::size_t capacity, LeavePlace place, const LeaveOptions& options);

}  // namespace tarnovik
