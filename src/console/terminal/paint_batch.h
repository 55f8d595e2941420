#pragma once
// The screen model's changes gathered for the painter, so that those of a
// few milliseconds are painted in one piece: a listing's lines then go out
// in few writes and still look continuous. Used by the renderers of the
// terminal and of the page.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/paint_pace.h"
#include "console/model/screen.h"
#include "console/terminal/screen_painter.h"

namespace tarnovik {

// The rows that leave the top of the view, noted at each change of the
// model while they can still be had: the model keeps nothing that scrolls
// off, and a batch paints only its final state. A row leaves when rows 1
// to 24 scroll, and on a terminal of fewer rows also when the view moves
// down with the print position (FirstShownRow). Each row leaves once: a
// view that moves up and down again over the same rows lets none leave a
// second time, until a clearing makes them new. Exact as long as one
// change of the model (one Print) makes fewer than 24 line ends.
class RowsLeavingView {
 public:
  void Note(const Screen& screen, const ScreenChanges& changes, TerminalSize size);

  std::span<const ScreenRow> Rows() const { return rows_; }
  void Clear() { rows_.clear(); }
  void Reserve(std::size_t rows) { rows_.reserve(rows); }

 private:
  // Rows 1 to 24 of the model as last noted, row r in slot (scrolls_ + r - 1)
  // mod 24: a scroll moves no row.
  std::size_t Slot(int row) const {
    return static_cast<std::size_t>((scrolls_ + row - 1) % Screen::kScrollRows);
  }
  std::array<ScreenRow, Screen::kScrollRows> last_{};
  ScreenPosition lastPosition_;
  int lastViewRows_ = 0;  // 0: nothing noted yet
  // Lines counted from the first ever shown, over all scrolls: the model's
  // row r is line scrolls_ + r; every line before frontier_ has left.
  std::int64_t scrolls_ = 0;
  std::int64_t frontier_ = 0;
  std::vector<ScreenRow> rows_;
};

class PaintBatch {
 public:
  explicit PaintBatch(bool linuxConsole);

  // Notes the changes, on a terminal of `size`; true when they are due to
  // be painted now, the last paint being long enough ago.
  bool Add(const Screen& screen, const ScreenChanges& changes, TerminalSize size);
  bool Pending() const { return screen_ && !painted_; }

  // The bytes for what is pending, empty when nothing is; valid until the
  // next paint.
  std::string_view Paint(TerminalSize size);
  // The bytes for the whole screen anew: what the terminal shows is unknown.
  std::string_view Repaint(TerminalSize size);

  const Screen* screen() const { return screen_; }  // the model last shown

 private:
  // So many rows gone off the view are painted at once, whatever the clock
  // says: some 60 KB, which reach the terminal while the listing goes on,
  // and the rows held stay within what was reserved at the start.
  static constexpr std::size_t kRowsPerPaint = 720;

  ScreenPainter painter_;
  RowsLeavingView leaving_;
  const Screen* screen_ = nullptr;
  bool painted_ = true;  // nothing is waiting to be painted
  PaintPace pace_;
};

}  // namespace tarnovik
