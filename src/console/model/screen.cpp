/*
 * Holds the character cells, the print position and a record of changed rows and scrolls. Text
 * passes through PutCharacter, which marks its row; LineEnd moves down or scrolls, and TakeChanges
 * hands over the record and starts a new one.
 */
#include "console/model/screen.h"

#include <algorithm>

namespace tarnovik {

// All rows start as changed, so the first showing covers the whole screen.
Screen::Screen() { changes_.rows.set(); }

void Screen::SetColours(int foreground, int background) {
  attribute_ = static_cast<std::uint8_t>(((background & 0x07) << 4) | (foreground & 0x0F));
}

void Screen::Clear() {
  cells_.fill(Cell{' ', attribute_});
  position_ = {1, 1};
  changes_.rows.set();
}

void Screen::MoveToRow(int row) { position_.row = std::clamp(row, 1, kScrollRows); }

void Screen::MoveTo(ScreenPosition position) {
  position_.row = std::clamp(position.row, 1, kScrollRows);
  // Column 81 is allowed: it is the position after a full row, so a saved position can be restored
  // exactly.
  position_.column = std::clamp(position.column, 1, kColumns + 1);
}

void Screen::Print(std::string_view text, bool lineEnd) {
  const int columnsLeft = kColumns - position_.column + 1;
  // At column 75 six columns are left, so seven characters start on a new row; from column 1 a
  // long text just wraps.
  if (static_cast<int>(text.size()) > columnsLeft && position_.column != 1) LineEnd();
  for (char c : text) PutCharacter(static_cast<std::uint8_t>(c));
  if (lineEnd) LineEnd();
}

void Screen::PutCharacter(std::uint8_t character) {
  // The wrap waits for the next character, so a full row followed by a line end moves down once,
  // not twice.
  if (position_.column > kColumns) LineEnd();
  cells_[Index(position_.row, position_.column)] = Cell{character, attribute_};
  changes_.rows.set(static_cast<std::size_t>(position_.row - 1));
  ++position_.column;
}

void Screen::LineEnd() {
  position_.column = 1;
  if (position_.row < kScrollRows)
    ++position_.row;
  else
    ScrollUp();
}

void Screen::ScrollUp() {
  std::copy(cells_.begin() + kColumns, cells_.begin() + kScrollRows * kColumns, cells_.begin());
  std::fill(cells_.begin() + (kScrollRows - 1) * kColumns, cells_.begin() + kScrollRows * kColumns,
            Cell{' ', attribute_});
  // Rows marked changed move up with their contents; the new row 24 is blank.
  using Rows = std::bitset<kRows>;
  // Bit 0 is row 1. Row 25 does not scroll, so its bit is kept aside and masked out of the shift.
  const Rows bottom = changes_.rows & Rows(1u << (kRows - 1));
  changes_.rows = ((changes_.rows >> 1) & Rows((1u << (kScrollRows - 1)) - 1)) | bottom;
  changes_.rows.set(kScrollRows - 1);
  ++changes_.scrolled;
}

std::string Screen::RowText(int row) const {
  std::string text(kColumns, ' ');
  for (int column = 1; column <= kColumns; ++column)
    text[static_cast<std::size_t>(column - 1)] = static_cast<char>(At(row, column).character);
  return text;
}

ScreenChanges Screen::TakeChanges() {
  ScreenChanges taken = changes_;
  changes_ = {};
  return taken;
}

int FirstShownRow(int printRow, int viewRows) {
  if (viewRows >= Screen::kRows) return 1;
  const int rows = std::max(viewRows, 1);
  // With 10 rows in view and printing on row 24, the view starts at row 15.
  return std::clamp(printRow - rows + 1, 1, Screen::kRows - rows + 1);
}

}  // namespace tarnovik
