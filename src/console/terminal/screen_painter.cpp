#include "console/terminal/screen_painter.h"

#include <algorithm>
#include <array>

#include "console/model/text/cp437.h"
#include "console/model/text/utf8.h"
#include "console/terminal/escape_sequences.h"

namespace tarnovik {
namespace {

constexpr int kScrollRows = Screen::kScrollRows;

// The code page's table gives the control characters for these codes; the
// PC screen shows pictograms, and a control byte must never reach the
// terminal as text.
constexpr std::array<char32_t, 32> kPictograms = {
    U' ',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t kHouse = U'\u2302';  // code 0x7F


struct GlyphTable {
  std::array<std::string, 256> utf8;
  GlyphTable() {
    for (int code = 0; code < 256; ++code) {
      if (code < 0x20)
        utf8[code] = EncodeUtf8(kPictograms[code]);
      else if (code == 0x7F)
        utf8[code] = EncodeUtf8(kHouse);
      else
        utf8[code] = Cp437ToUtf8(std::string(1, static_cast<char>(code)));
    }
  }
};

// The PC's colour numbers (blue is 1, red 4) as the terminal's (red is 1,
// blue 4); the bright half is 8 higher in both.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

void CursorTo(std::string& out, int row, int column) {
  char data[24];
  escape::Buffer buffer(data, sizeof data);
  escape::CursorTo(buffer, row, column);
  out.append(data, buffer.Size());
}

}  // namespace

const std::string& CellGlyph(std::uint8_t character) {
  static const GlyphTable table;
  return table.utf8[character];
}

std::string ScreenPainter::Paint(const Screen& screen, const ScreenChanges& changes, TerminalSize size) {
  std::string out;      // the cursor hidden first, if anything is drawn
  std::string drawing;
  const int firstRow = FirstShownRow(screen.Position(), size);
  if (!known_ || size != size_ || firstRow != firstRow_) {
    // Everything anew: what the terminal shows is unknown, its size changed
    // and it may have moved the text around, or other rows are to be shown.
    known_ = true;
    size_ = size;
    firstRow_ = firstRow;
    attribute_.reset();
    cursorVisible_.reset();
    cursorShape_.reset();
    at_.reset();
    SetCursorVisible(out, false);
    out += escape::kDefaultColours;
    out += escape::kClearAll;
    // A terminal with fewer rows cannot hold the scroll area; there every
    // scroll is redrawn instead.
    scrollArea_ = size.rows >= kScrollRows;
    out += scrollArea_ ? escape::kScrollArea : escape::kWholeScreenScrolls;
    shown_.fill(kUnknownCell);
  } else if (changes.scrolled > 0 && scrollArea_ && changes.scrolled < kScrollRows) {
    MoveCursor(drawing, kScrollRows, 1);
    // Where the terminal fills the rows scrolled in with the colours set
    // (most do), beyond column 80 those must be its own; one that fills
    // them with its own colours anyway (GNU screen) shows the model's blanks
    // only once they are drawn, so the rows scrolled in are drawn in full.
    if (size_.columns > Screen::kColumns) {
      drawing += escape::kDefaultColours;
      attribute_.reset();
    } else {
      SetAttribute(drawing, screen.Attribute());
    }
    drawing.append(static_cast<std::size_t>(changes.scrolled), '\n');
    ScrollShown(changes.scrolled);
  }
  // Every visible cell is compared with what the terminal shows, so only
  // what differs is sent, whatever `changes` says of the rows.
  const int lastRow = std::min(Screen::kRows, firstRow_ + size_.rows - 1);
  for (int row = firstRow_; row <= lastRow; ++row) DrawRow(drawing, screen, row);
  if (!drawing.empty()) SetCursorVisible(out, false);
  out += drawing;
  ShowCursor(out, screen);
  return out;
}

void ScreenPainter::ScrollShown(int lines) {
  const auto row = [&](int r) { return shown_.begin() + (r - 1) * Screen::kColumns; };
  std::copy(row(1 + lines), row(kScrollRows + 1), row(1));
  std::fill(row(kScrollRows + 1 - lines), row(kScrollRows + 1), kUnknownCell);
}

void ScreenPainter::DrawRow(std::string& out, const Screen& screen, int row) {
  const int columns = std::min(Screen::kColumns, size_.columns);
  for (int column = 1; column <= columns; ++column) {
    const Cell& cell = screen.At(row, column);
    Cell& shown = shown_[static_cast<std::size_t>((row - 1) * Screen::kColumns + (column - 1))];
    if (cell == shown) continue;
    // A short run of unchanged cells is written again rather than stepped
    // over with a longer cursor move.
    constexpr int kShortGap = 4;
    if (at_ && at_->row == Shown(row) && at_->column < column && column - at_->column <= kShortGap) {
      for (int gap = at_->column; gap < column; ++gap) {
        const Cell& same = screen.At(row, gap);
        SetAttribute(out, same.attribute);
        out += CellGlyph(same.character);
      }
      at_->column = column;
    }
    if (!(at_ && *at_ == ScreenPosition{Shown(row), column})) MoveCursor(out, Shown(row), column);
    SetAttribute(out, cell.attribute);
    out += CellGlyph(cell.character);
    shown = cell;
    // In the terminal's last column the cursor waits to wrap: unknown then.
    if (column < size_.columns)
      at_ = ScreenPosition{Shown(row), column + 1};
    else
      at_.reset();
  }
}

void ScreenPainter::MoveCursor(std::string& out, int row, int column) {
  CursorTo(out, row, column);
  at_ = ScreenPosition{row, column};
}

void ScreenPainter::SetAttribute(std::string& out, std::uint8_t attribute) {
  if (attribute_ == attribute) return;
  attribute_ = attribute;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const int foregroundCode = (foreground >= 8 ? 90 : 30) + kAnsiColour[static_cast<std::size_t>(foreground & 7)];
  const int backgroundCode = 40 + kAnsiColour[static_cast<std::size_t>(background)];
  out += "\x1b[0;" + std::to_string(foregroundCode) + ";" + std::to_string(backgroundCode) + "m";
}

void ScreenPainter::SetCursorVisible(std::string& out, bool visible) {
  if (cursorVisible_ == visible) return;
  cursorVisible_ = visible;
  out += visible ? escape::kShowCursor : escape::kHideCursor;
}

void ScreenPainter::ShowCursor(std::string& out, const Screen& screen) {
  const CursorShape shape = screen.Cursor();
  const ScreenPosition position = screen.Position();
  const int column = std::min(position.column, Screen::kColumns);
  // A cursor in the clipped part would stand on the wrong cell: none then.
  if (shape == CursorShape::Hidden || Shown(position.row) > size_.rows || column > size_.columns) {
    SetCursorVisible(out, false);
    return;
  }
  const int row = Shown(position.row);
  if (!(at_ && *at_ == ScreenPosition{row, column})) MoveCursor(out, row, column);
  if (cursorShape_ != shape) {
    cursorShape_ = shape;
    if (shape == CursorShape::HalfBlock)
      out += linuxConsole_ ? escape::kLinuxHalfCursor : escape::kBlockCursor;
    else
      out += linuxConsole_ ? escape::kLinuxUnderlineCursor : escape::kUnderlineCursor;
  }
  SetCursorVisible(out, true);
}

int FirstShownRow(ScreenPosition position, TerminalSize size) {
  if (size.rows >= Screen::kRows) return 1;
  const int rows = std::max(size.rows, 1);
  return std::clamp(position.row - rows + 1, 1, Screen::kRows - rows + 1);
}

LeavePlace LeavePlaceFor(ScreenPosition position, TerminalSize size) {
  LeavePlace place{position.row - FirstShownRow(position, size) + 1, position.column > 1};
  if (place.row > size.rows) {
    place.row = std::max(size.rows, 1);
    place.lineFeed = true;
  }
  return place;
}

std::size_t FormatLeave(char* out, std::size_t capacity, LeavePlace place, const LeaveOptions& options) {
  escape::Buffer buffer(out, capacity);
  if (options.cancelFirst) buffer.Append(escape::kCancel);
  buffer.Append(escape::kDefaultColours);
  buffer.Append(escape::kWholeScreenScrolls);
  buffer.Append(options.linuxConsole ? escape::kLinuxDefaultCursor : escape::kDefaultCursor);
  buffer.Append(escape::kShowCursor);
  if (options.restoreMetaSendsEscape) buffer.Append(escape::kRestoreMetaSendsEscape);
  escape::CursorTo(buffer, place.row, 1);
  if (place.lineFeed) buffer.Put('\n');
  return buffer.Size();
}

}  // namespace tarnovik
