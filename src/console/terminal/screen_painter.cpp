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
        utf8[code] = EncodeUtf8(Cp437CodePoint(static_cast<unsigned char>(code)));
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

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

}  // namespace

const std::string& CellGlyph(std::uint8_t character) { return Glyphs().utf8[character]; }

ScreenPainter::ScreenPainter(bool linuxConsole) : linuxConsole_(linuxConsole) { bytes_.reserve(kBytesReserved); }

std::string_view ScreenPainter::Paint(const Screen& screen, TerminalSize size, std::span<const ScreenRow> leftView) {
  // Room at the front for hiding the cursor, needed if anything is drawn.
  constexpr std::string_view kHide = escape::kHideCursor;
  bytes_.assign(kHide.size(), ' ');
  size.rows = std::max(size.rows, 1);
  size.columns = std::max(size.columns, 1);
  if (!known_ || size != size_) Start(bytes_, size);
  firstRow_ = FirstShownRow(screen.Position(), size_);
  if (!leftView.empty()) ScrollOff(bytes_, screen, leftView);
  // Every visible cell is compared with what the terminal shows, so only
  // what differs is sent.
  for (int row = 1; row <= ShownRows(); ++row) DrawRow(bytes_, row, &screen.At(firstRow_ + row - 1, 1));
  std::size_t first = kHide.size();
  if (bytes_.size() > kHide.size() && cursorVisible_ != false) {
    cursorVisible_ = false;
    bytes_.replace(0, kHide.size(), kHide);
    first = 0;
  }
  ShowCursor(bytes_, screen);
  return std::string_view(bytes_).substr(first);
}

int ScreenPainter::AreaRows() const { return std::min(size_.rows, Screen::kRows); }
int ScreenPainter::ViewScrollRows() const { return std::min(size_.rows, kScrollRows); }

void ScreenPainter::Start(std::string& out, TerminalSize size) {
  // Everything anew: what the terminal shows is unknown, or its size
  // changed and it may have moved the text around.
  known_ = true;
  size_ = size;
  attribute_.reset();
  cursorVisible_.reset();
  cursorShape_.reset();
  at_.reset();
  out += escape::kDefaultColours;
  attribute_ = kTerminalColours;
  if (!started_) {
    // From the row the cursor stands on, as many line feeds as the terminal
    // has rows less one scroll exactly the rows above it, the text that was
    // there, into the scrollback, and no blank row. The rows are drawn over
    // after, all of them: an erase of the whole screen would lose them on
    // some terminals and push them once more on others.
    started_ = true;
    out.append(static_cast<std::size_t>(size.rows - 1), '\n');
  }
  // Beyond the model's cells the terminal's own blanks; they are erased,
  // the model's cells drawn, so nothing is left of what was there.
  if (size.columns > Screen::kColumns) {
    for (int row = 1; row <= std::min(size.rows, Screen::kRows); ++row) {
      CursorTo(out, row, Screen::kColumns + 1);
      out += escape::kEraseRight;
    }
  }
  if (size.rows > Screen::kRows) {
    CursorTo(out, Screen::kRows + 1, 1);
    out += escape::kEraseBelow;
  }
  char area[16];
  escape::Buffer buffer(area, sizeof area);
  escape::ScrollArea(buffer, AreaRows());
  out.append(area, buffer.Size());
  shown_.fill(kUnknownCell);
}

// The rows that left the view, then those of the model's view, follow one
// another as on a tape; the terminal's rows 1 to ViewScrollRows() show a
// stretch of it. Those rows are painted as that stretch first, then each
// scroll carries one off the top, the row coming in painted before it
// scrolls into place (on row 25, below the view's rows) or right after (on
// a terminal whose last row is the view's). So every row that goes off is
// painted once, in its final content, and a listing streams out as lines,
// a row and a scroll each.
void ScreenPainter::ScrollOff(std::string& out, const Screen& screen, std::span<const ScreenRow> leftView) {
  const int left = static_cast<int>(leftView.size());
  const int viewRows = ViewScrollRows();
  const int area = AreaRows();
  const auto tape = [&](int place) -> const Cell* {
    if (place <= left) return leftView[static_cast<std::size_t>(place - 1)].data();
    return &screen.At(firstRow_ + place - left - 1, 1);
  };
  for (int row = 1; row <= viewRows; ++row) DrawRow(out, row, tape(row));
  for (int gone = 0; gone < left; ++gone) {
    const Cell* next = tape(gone + viewRows + 1);
    if (area > viewRows) {
      DrawRow(out, area, next);
      ScrollOneRow(out);
    } else {
      ScrollOneRow(out);
      DrawRow(out, area, next);
    }
  }
}

void ScreenPainter::ScrollOneRow(std::string& out) {
  const int bottom = AreaRows();
  // The row scrolled in takes the colours set, on terminals that fill it
  // so (most): beyond column 80 those must be the terminal's own. Within
  // the model's columns it is drawn in full (a terminal that fills it with
  // its own colours anyway, as GNU screen, shows the model's blanks only
  // once they are drawn).
  if (size_.columns > Screen::kColumns && attribute_ != kTerminalColours) {
    out += escape::kDefaultColours;
    attribute_ = kTerminalColours;
  }
  if (at_ && at_->row == bottom) {
    // The carriage return also ends a wait to wrap in the last column.
    if (at_->column != 1) out += '\r';
  } else {
    MoveCursor(out, bottom, 1);
  }
  // Index (IND) rather than a line feed: it scrolls the same, the row
  // going into the scrollback, but the terminal driver passes it on as it
  // is, where it would write out each line feed by itself with its
  // carriage return (ONLCR), a good part of the time a long listing takes.
  out += escape::kIndex;
  at_ = ScreenPosition{bottom, 1};
  const auto row = [&](int r) { return shown_.begin() + (r - 1) * Screen::kColumns; };
  std::copy(row(2), row(bottom + 1), row(1));
  std::fill(row(bottom), row(bottom + 1), kUnknownCell);
}

void ScreenPainter::DrawRow(std::string& out, int row, const Cell* cells) {
  const GlyphTable& glyphs = Glyphs();
  const auto put = [&](const Cell& cell) {
    if (attribute_ != cell.attribute) SetAttribute(out, cell.attribute);
    const std::string& glyph = glyphs.utf8[cell.character];
    if (glyph.size() == 1)
      out.push_back(glyph[0]);
    else
      out.append(glyph);
  };
  const int columns = std::min(Screen::kColumns, size_.columns);
  Cell* shown = &ShownCell(row, 1);
  for (int column = 1; column <= columns; ++column) {
    if (cells[column - 1] == shown[column - 1]) continue;
    // A short run of unchanged cells is written again rather than stepped
    // over with a longer cursor move.
    constexpr int kShortGap = 4;
    if (at_ && at_->row == row && at_->column < column && column - at_->column <= kShortGap) {
      for (int gap = at_->column; gap < column; ++gap) put(cells[gap - 1]);
    } else if (!(at_ && *at_ == ScreenPosition{row, column})) {
      MoveCursor(out, row, column);
    }
    // The run of cells that differ, written on.
    for (; column <= columns && !(cells[column - 1] == shown[column - 1]); ++column) {
      put(cells[column - 1]);
      shown[column - 1] = cells[column - 1];
    }
    // In the terminal's last column the cursor waits to wrap: only its row
    // is known then.
    at_ = ScreenPosition{row, column};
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
  char data[16];
  escape::Buffer buffer(data, sizeof data);
  escape::Colours(buffer, foregroundCode, backgroundCode);
  out.append(data, buffer.Size());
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
  const int row = position.row - firstRow_ + 1;
  if (shape == CursorShape::Hidden || row > size_.rows || column > size_.columns) {
    SetCursorVisible(out, false);
    return;
  }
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

int FirstShownRow(ScreenPosition position, TerminalSize size) { return FirstShownRow(position.row, size.rows); }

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
