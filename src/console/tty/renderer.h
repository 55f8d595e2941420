#pragma once
// Shows the screen model on the terminal: the changes of a few milliseconds
// are painted and written together (paint_batch.h), in pieces of at most
// 64 KiB, and all of them at once on Flush. Draws the screen anew when the
// terminal's size changes or the program returns from a stop.

#include <string_view>

#include "console/model/screen_renderer.h"
#include "console/tty/guard.h"
#include "console/terminal/paint_batch.h"

namespace tarnovik {

class TerminalRenderer final : public ScreenRenderer {
 public:
  explicit TerminalRenderer(TerminalGuard& terminal);
  ~TerminalRenderer() override;

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Flush() override;
  void Bell() override;

 private:
  void Paint();
  void Repaint();
  void WriteInPieces(std::string_view bytes);

  TerminalGuard& terminal_;
  PaintBatch batch_;
};

}  // namespace tarnovik
