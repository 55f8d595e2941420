#pragma once
// The PC text screen as a model: 80 by 25 cells, each a code page 437
// character with its attribute byte, the print position and the cursor. All
// output of the program lands here first; a renderer shows it on a terminal.
//
// Print rules:
//  1. characters go to the print position in the current attribute, and the
//     column advances by one for each;
//  2. a line end goes to column 1 of the next row; on row 24 it scrolls rows 1
//     to 24 up by one instead (row 24 comes in blank) and stays on row 24;
//  3. a text longer than the columns left on the row, printed while the
//     position is not at column 1, is preceded by a line end;
//  4. after column 80 the position lies past the end of the row (column 81):
//     the next character first makes a line end, a line end only moves on.
// Row 25 is cleared with the rest but is never printed on and never scrolls.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnovik {

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

struct Cell {
  std::uint8_t character = ' ';  // code page 437
  std::uint8_t attribute = 0x07;  // background in bits 4-6, foreground in bits 0-3
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Row 1 to 24 (25 only as a cell address), column 1 to 80, or 81 past the end.
struct ScreenPosition {
  int row = 1;
  int column = 1;
  friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

// What changed since the changes were last taken, for a renderer that does
// not want to redraw all of it: first rows 1 to 24 scrolled up `scrolled`
// times, then the rows in `rows` (index 0 is row 1) changed cell by cell.
// The print position and cursor may have changed in any case.
struct ScreenChanges {
  int scrolled = 0;
  std::bitset<25> rows;
  bool Any() const { return scrolled > 0 || rows.any(); }
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kScrollRows = 24;  // rows 1 to 24 scroll; row 25 never does

  Screen();

  // Colour numbers of the 16-colour text palette.
  void SetColours(int foreground, int background);
  // Every cell blank in the current attribute; position row 1, column 1.
  void Clear();
  // Rows outside 1 to 24 are taken as the nearest of them: row 25 is never
  // printed on.
  void MoveToRow(int row);  // keeps the column
  void MoveTo(ScreenPosition position);
  void Print(std::string_view text, bool lineEnd);  // rules 1 to 4
  void PutCharacter(std::uint8_t character);       // rules 1 and 4
  void LineEnd();                                  // rule 2
  void SetCursor(CursorShape shape) { cursor_ = shape; }

  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  std::string RowText(int row) const;  // the row's 80 characters, code page 437
  ScreenPosition Position() const { return position_; }
  CursorShape Cursor() const { return cursor_; }
  std::uint8_t Attribute() const { return attribute_; }

  ScreenChanges TakeChanges();

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
  }
  void ScrollUp();

  std::array<Cell, kRows * kColumns> cells_{};
  ScreenPosition position_;
  std::uint8_t attribute_ = 0x07;
  CursorShape cursor_ = CursorShape::Underline;
  ScreenChanges changes_;
};

// The model's row on the first row of a view `viewRows` high (a terminal,
// a console window): 1 where all 25 fit, otherwise as far down as needed
// to show the print position's row, and no further than the last row.
int FirstShownRow(int printRow, int viewRows);

}  // namespace tarnovik
