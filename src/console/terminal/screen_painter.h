#pragma once
// Brings a terminal from what it shows to what the screen model holds, as a
// string of bytes (escape sequences and UTF-8 text). Pure: it remembers
// only what it has told the terminal (cells, colours, cursor, scroll area),
// so it sends no more than the cells that differ. The model's 80 by 25 cells stand at the
// top left; a terminal with fewer columns shows what fits, clipped cell by
// cell, never wrapped; one with fewer than 25 rows shows the rows around the
// print position (FirstShownRow), so that the line being typed or printed is
// always in view.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/model/screen.h"

namespace tarnovik {

struct TerminalSize {
  int rows = Screen::kRows;
  int columns = Screen::kColumns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

class ScreenPainter {
 public:
  explicit ScreenPainter(bool linuxConsole) : linuxConsole_(linuxConsole) {}

  // The bytes for the changes since the last call. The first call, and the
  // first after Forget or a change of `size`, clears and redraws all.
  std::string Paint(const Screen& screen, const ScreenChanges& changes, TerminalSize size);

  // The terminal's state is unknown (after a stop, or once it was left).
  void Forget() { known_ = false; }

 private:
  // A cell the terminal may show anything in: no model cell equals it.
  static constexpr Cell kUnknownCell{0, 0xFF};

  void DrawRow(std::string& out, const Screen& screen, int row);
  // The terminal's row of a model row.
  int Shown(int row) const { return row - firstRow_ + 1; }
  // Rows 1 to 24 moved up by `lines`; the rows scrolled in are unknown.
  void ScrollShown(int lines);
  void MoveCursor(std::string& out, int row, int column);
  void SetAttribute(std::string& out, std::uint8_t attribute);
  void ShowCursor(std::string& out, const Screen& screen);
  void SetCursorVisible(std::string& out, bool visible);

  bool linuxConsole_;
  bool known_ = false;
  TerminalSize size_;
  int firstRow_ = 1;  // the model row on the terminal's first row
  bool scrollArea_ = false;  // rows 1 to 24 set as the scroll area
  std::optional<std::uint8_t> attribute_;
  std::optional<bool> cursorVisible_;
  std::optional<CursorShape> cursorShape_;
  std::optional<ScreenPosition> at_;  // where the terminal's cursor stands, if known
  std::array<Cell, Screen::kRows * Screen::kColumns> shown_{};  // what the terminal shows
};

// The model's row shown on the terminal's first row: 1 where all 25 fit,
// otherwise as far down as needed to show the print position's row, and no
// further than the last row.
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
