#pragma once
// Shows the screen model in the Windows console's own screen buffer: cells
// written with WriteConsoleOutputW in their attribute bytes (0x4A is the
// console's light green on red, its palette's colours 10 and 4), rows 1 to
// 24 scrolled with ScrollConsoleScreenBuffer, the cursor's size set as the
// PC sets it (a thin line at the cell's bottom, or its lower half). Only
// what differs from what the console shows is written; the changes of a
// few milliseconds are written together, all of them at once on Flush.
//
// The 80 by 25 screen stands at the top left of the console's window as
// the program found it. A smaller window shows what fits: the columns from
// the left, and the rows around the print position, so that the line being
// typed or printed is always in view; a change of its size draws all anew.

#include <windows.h>

#include <array>
#include <optional>

#include "console/model/paint_pace.h"
#include "console/model/screen_renderer.h"
#include "console/windows/console_state.h"

namespace tarnovik {

class WindowsRenderer final : public ScreenRenderer {
 public:
  explicit WindowsRenderer(WindowsConsoleState& console);

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Flush() override;
  void Bell() override;

  // The window's size has changed: everything is drawn anew.
  void Resized();

 private:
  // A cell the console may show anything in: no model cell equals it.
  static constexpr Cell kUnknownCell{0, 0xFF};

  void Paint();
  void ReadWindow();
  void ScrollShown(int lines, std::uint8_t attribute);
  void WriteRows(int first, int last);  // model rows, all shown
  void ShowCursor();

  WindowsConsoleState& console_;
  const Screen* screen_ = nullptr;
  int scrolled_ = 0;  // rows 1 to 24 scrolled since the last paint
  bool pending_ = false;
  PaintPace pace_;

  COORD origin_{0, 0};  // the buffer cell of the screen's row 1, column 1
  int rows_ = Screen::kRows;  // of the screen shown
  int columns_ = Screen::kColumns;
  int firstRow_ = 1;  // the screen's row on the window's first row
  bool known_ = false;
  std::array<Cell, Screen::kRows * Screen::kColumns> shown_{};
  // The cells of one write, in place: a paint holds the console's lock, and
  // an allocation that failed there would report on this console, whose
  // paint waits for that lock.
  std::array<CHAR_INFO, Screen::kRows * Screen::kColumns> cells_{};
  std::optional<CursorShape> cursorShape_;
  std::optional<ScreenPosition> cursorAt_;
};

}  // namespace tarnovik
