#pragma once
// Shows the screen model on the terminal, at once, change by change; draws
// it anew when the terminal's size changes or the program returns from a
// stop.

#include "console/screen_renderer.h"
#include "console/terminal/screen_painter.h"
#include "console/terminal/terminal_guard.h"

namespace tarnovik {

class TerminalRenderer final : public ScreenRenderer {
 public:
  explicit TerminalRenderer(TerminalGuard& terminal);
  ~TerminalRenderer() override;

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Bell() override { terminal_.Bell(); }

 private:
  void Repaint();

  TerminalGuard& terminal_;
  ScreenPainter painter_;
  const Screen* screen_ = nullptr;  // the model last shown, for a redraw
};

}  // namespace tarnovik
