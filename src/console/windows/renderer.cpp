#include "console/windows/renderer.h"

#include <algorithm>

#include "console/model/text/cp437.h"

namespace tarnovik {
namespace {

// The console's character of each code page 437 byte. The program never
// puts a control character on the screen; a 0 shows as a blank.
const std::array<wchar_t, 256>& Glyphs() {
  static const std::array<wchar_t, 256> glyphs = [] {
    std::array<wchar_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
      table[static_cast<std::size_t>(byte)] =
          byte == 0 ? L' ' : static_cast<wchar_t>(Cp437CodePoint(static_cast<unsigned char>(byte)));
    return table;
  }();
  return glyphs;
}

std::size_t Index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * Screen::kColumns + (column - 1));
}

// The cursor's size in percent of the cell: the PC's overwrite cursor is
// the cell's bottom lines, its insert cursor the lower half.
DWORD CursorPercent(CursorShape shape) { return shape == CursorShape::HalfBlock ? 50 : 15; }

}  // namespace

WindowsRenderer::WindowsRenderer(WindowsConsoleState& console) : console_(console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(console_.Output(), &info)) origin_ = {info.srWindow.Left, info.srWindow.Top};
}

void WindowsRenderer::Show(const Screen& screen, const ScreenChanges& changes) {
  screen_ = &screen;
  scrolled_ += changes.scrolled;
  pending_ = true;
  if (pace_.Due()) Paint();
}

void WindowsRenderer::Flush() {
  if (pending_) Paint();
}

void WindowsRenderer::Bell() {
  Flush();
  DWORD written = 0;
  WriteConsoleW(console_.Output(), L"\a", 1, &written, nullptr);
}

void WindowsRenderer::Resized() {
  known_ = false;
  if (screen_) {
    pending_ = true;
    Paint();
  }
}

void WindowsRenderer::ReadWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(console_.Output(), &info)) {
    // After a resize the window may have moved within the buffer; the
    // screen follows its top left, but never past the buffer's end.
    origin_ = {info.srWindow.Left, info.srWindow.Top};
    rows_ = std::min<int>(Screen::kRows, info.srWindow.Bottom - info.srWindow.Top + 1);
    columns_ = std::min<int>(Screen::kColumns, info.srWindow.Right - info.srWindow.Left + 1);
    rows_ = std::clamp(std::min<int>(rows_, info.dwSize.Y - origin_.Y), 1, Screen::kRows);
    columns_ = std::clamp(std::min<int>(columns_, info.dwSize.X - origin_.X), 1, Screen::kColumns);
  }
  shown_.fill(kUnknownCell);
  cursorShape_.reset();
  cursorAt_.reset();
  known_ = true;
}

void WindowsRenderer::Paint() {
  const std::lock_guard<std::mutex> lock(console_.Lock());
  pending_ = false;
  pace_.Painted();
  const int scrolled = scrolled_;
  scrolled_ = 0;
  if (!screen_ || console_.Restored()) return;
  if (!known_) ReadWindow();
  const int first = FirstShownRow(screen_->Position().row, rows_);
  if (first != firstRow_) {
    firstRow_ = first;
    shown_.fill(kUnknownCell);
  } else if (scrolled > 0 && rows_ == Screen::kRows) {
    ScrollShown(scrolled, screen_->Attribute());
  }
  // Rows that differ from what the console shows, written in runs of
  // neighbouring rows.
  const int last = firstRow_ + rows_ - 1;
  int run = 0;
  for (int row = firstRow_; row <= last + 1; ++row) {
    bool differs = false;
    if (row <= last) {
      for (int column = 1; column <= columns_ && !differs; ++column)
        differs = screen_->At(row, column) != shown_[Index(row, column)];
    }
    if (differs && run == 0) run = row;
    if (!differs && run != 0) {
      WriteRows(run, row - 1);
      run = 0;
    }
  }
  ShowCursor();
  // Leaving, the cursor goes to column 1 of the row below the last text:
  // the print position's row after a line end, the next one mid-row.
  const ScreenPosition at = screen_->Position();
  const int leaveRow = std::min(at.row - firstRow_ + (at.column > 1 ? 1 : 0), rows_ - 1);
  console_.NoteLeavePlace({origin_.X, static_cast<SHORT>(origin_.Y + leaveRow)});
}

void WindowsRenderer::ScrollShown(int lines, std::uint8_t attribute) {
  const auto row = [&](int r) { return shown_.begin() + static_cast<std::ptrdiff_t>(Index(r, 1)); };
  const auto end = row(Screen::kScrollRows + 1);
  if (lines >= Screen::kScrollRows) {
    std::fill(row(1), end, kUnknownCell);
    return;
  }
  const SMALL_RECT area{origin_.X, origin_.Y, static_cast<SHORT>(origin_.X + columns_ - 1),
                        static_cast<SHORT>(origin_.Y + Screen::kScrollRows - 1)};
  const COORD to{origin_.X, static_cast<SHORT>(origin_.Y - lines)};
  CHAR_INFO fill{};
  fill.Char.UnicodeChar = L' ';
  fill.Attributes = attribute;
  // Clipped to rows 1 to 24: what moves above the screen is gone, row 25
  // stays, and the rows left behind take the fill.
  if (!ScrollConsoleScreenBufferW(console_.Output(), &area, &area, to, &fill)) {
    shown_.fill(kUnknownCell);
    return;
  }
  std::copy(row(1 + lines), end, row(1));
  std::fill(end - lines * Screen::kColumns, end, Cell{' ', attribute});
}

void WindowsRenderer::WriteRows(int first, int last) {
  const auto& glyphs = Glyphs();
  const int height = last - first + 1;
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      const Cell& cell = screen_->At(row, column);
      CHAR_INFO& out = cells_[static_cast<std::size_t>((row - first) * columns_ + (column - 1))];
      out.Char.UnicodeChar = glyphs[cell.character];
      out.Attributes = cell.attribute;
      shown_[Index(row, column)] = cell;
    }
  }
  const SHORT top = static_cast<SHORT>(origin_.Y + (first - firstRow_));
  SMALL_RECT region{origin_.X, top, static_cast<SHORT>(origin_.X + columns_ - 1),
                    static_cast<SHORT>(top + height - 1)};
  if (!WriteConsoleOutputW(console_.Output(), cells_.data(), {static_cast<SHORT>(columns_), static_cast<SHORT>(height)},
                           {0, 0}, &region)) {
    for (int row = first; row <= last; ++row)
      for (int column = 1; column <= columns_; ++column) shown_[Index(row, column)] = kUnknownCell;
  }
}

void WindowsRenderer::ShowCursor() {
  const CursorShape shape = screen_->Cursor();
  const ScreenPosition at = screen_->Position();
  if (shape != CursorShape::Hidden && cursorAt_ != at) {
    const int row = std::clamp(at.row - firstRow_, 0, rows_ - 1);
    const int column = std::clamp(at.column - 1, 0, columns_ - 1);
    SetConsoleCursorPosition(console_.Output(),
                             {static_cast<SHORT>(origin_.X + column), static_cast<SHORT>(origin_.Y + row)});
    cursorAt_ = at;
  }
  if (cursorShape_ != shape) {
    CONSOLE_CURSOR_INFO info{};
    info.bVisible = shape != CursorShape::Hidden;
    info.dwSize = CursorPercent(shape);
    SetConsoleCursorInfo(console_.Output(), &info);
    cursorShape_ = shape;
  }
}

}  // namespace tarnovik
