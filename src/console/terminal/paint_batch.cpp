#include "console/terminal/paint_batch.h"

#include <algorithm>
#include <bit>

namespace tarnovik {
namespace {

// Rows of the view, as far as they decide which rows it shows: a terminal
// of 24 rows or more shows the model's rows from the first (as 25 do), a
// smaller one follows the print position.
int ViewRows(TerminalSize size) {
  return size.rows >= Screen::kScrollRows ? Screen::kRows : std::max(size.rows, 1);
}

ScreenRow RowOf(const Cell* cells) {
  ScreenRow row;
  std::copy_n(cells, Screen::kColumns, row.begin());
  return row;
}

}  // namespace

void RowsLeavingView::Note(const Screen& screen, const ScreenChanges& changes, TerminalSize size) {
  const int viewRows = ViewRows(size);
  const int scrolled = changes.scrolled;
  // Row 25 changes only when the whole screen is cleared: then all rows
  // are new, and none of those before has left the view.
  const bool cleared = changes.rows.test(Screen::kRows - 1);
  const bool continued = lastViewRows_ == viewRows && !cleared;
  // Most changes print on a row of a view that shows rows 1 to 24 from the
  // top: nothing leaves it.
  const bool fixedView = viewRows == Screen::kRows;
  const int first = fixedView ? 1 : FirstShownRow(screen.Position(), size);
  if (continued && (scrolled > 0 || !fixedView)) {
    const std::int64_t from = std::max(scrolls_ + FirstShownRow(lastPosition_, size), frontier_);
    const std::int64_t to = scrolls_ + scrolled + first;
    for (std::int64_t line = from; line < to; ++line) {
      const std::int64_t row = line - scrolls_;  // in the model as last noted
      if (row > scrolled)
        rows_.push_back(RowOf(&screen.At(static_cast<int>(row - scrolled), 1)));
      else if (row <= Screen::kScrollRows)
        rows_.push_back(last_[Slot(static_cast<int>(row))]);
      // Otherwise printed and scrolled off within this one change: gone.
    }
  }
  scrolls_ += scrolled;
  frontier_ = continued ? std::max(frontier_, scrolls_ + first) : scrolls_ + first;

  // The model's rows as they are now, for the next change: only the rows
  // that changed are copied (all of them the first time), the rows
  // scrolled in among them.
  constexpr unsigned long kScrollRowBits = (1ul << Screen::kScrollRows) - 1;
  for (unsigned long rows = lastViewRows_ == 0 ? kScrollRowBits : changes.rows.to_ulong() & kScrollRowBits; rows != 0;
       rows &= rows - 1) {
    const int row = std::countr_zero(rows) + 1;
    std::copy_n(&screen.At(row, 1), Screen::kColumns, last_[Slot(row)].begin());
  }
  lastPosition_ = screen.Position();
  lastViewRows_ = viewRows;
}

PaintBatch::PaintBatch(bool linuxConsole) : painter_(linuxConsole) { leaving_.Reserve(kRowsPerPaint); }

bool PaintBatch::Add(const Screen& screen, const ScreenChanges& changes, TerminalSize size) {
  screen_ = &screen;
  // The painter compares every cell it shows, so the rows touched need not
  // be kept; the rows that leave the view must, to go into the scrollback.
  leaving_.Note(screen, changes, size);
  painted_ = false;
  if (leaving_.Rows().size() >= kRowsPerPaint) return true;
  return pace_.Due();
}

std::string_view PaintBatch::Paint(TerminalSize size) {
  pace_.Painted();
  if (!Pending()) return {};
  painted_ = true;
  const std::string_view bytes = painter_.Paint(*screen_, size, leaving_.Rows());
  leaving_.Clear();
  return bytes;
}

std::string_view PaintBatch::Repaint(TerminalSize size) {
  if (!screen_) return {};
  painter_.Forget();
  painted_ = true;
  // The rows that have left the view since the last paint still go into the
  // scrollback: none of them went there before.
  const std::string_view bytes = painter_.Paint(*screen_, size, leaving_.Rows());
  leaving_.Clear();
  return bytes;
}

}  // namespace tarnovik
