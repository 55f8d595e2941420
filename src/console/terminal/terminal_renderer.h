#pragma once
// Shows the screen model on the terminal: the changes of a few milliseconds
// are painted and written together, and all of them at once on Flush. Draws
// the screen anew when the terminal's size changes or the program returns
// from a stop.

#include <chrono>

#include "console/screen_renderer.h"
#include "console/terminal/screen_painter.h"
#include "console/terminal/terminal_guard.h"

namespace tarnovik {

class TerminalRenderer final : public ScreenRenderer {
 public:
  explicit TerminalRenderer(TerminalGuard& terminal);
  ~TerminalRenderer() override;

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Flush() override;
  void Bell() override;

 private:
  // Long enough to gather a listing's lines into few writes, short enough
  // that the listing still looks continuous.
  static constexpr std::chrono::milliseconds kPaintInterval{8};

  void Paint();
  void Repaint();

  TerminalGuard& terminal_;
  ScreenPainter painter_;
  const Screen* screen_ = nullptr;  // the model last shown, for a redraw
  ScreenChanges pending_;           // changes not painted yet
  bool painted_ = true;             // nothing is waiting to be painted
  std::chrono::steady_clock::time_point lastPaint_{};
};

}  // namespace tarnovik
