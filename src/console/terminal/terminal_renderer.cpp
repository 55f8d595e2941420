#include "console/terminal/terminal_renderer.h"

namespace tarnovik {

TerminalRenderer::TerminalRenderer(TerminalGuard& terminal)
    : terminal_(terminal), painter_(terminal.LinuxConsole()) {
  terminal_.SetRepaint([this] { Repaint(); });
}

TerminalRenderer::~TerminalRenderer() { terminal_.SetRepaint(nullptr); }

void TerminalRenderer::Show(const Screen& screen, const ScreenChanges& changes) {
  screen_ = &screen;
  terminal_.Service();
  terminal_.Write(painter_.Paint(screen, changes, terminal_.Size()));
  terminal_.NoteLeavePlace(screen.Position());
}

void TerminalRenderer::Repaint() {
  if (!screen_) return;
  painter_.Forget();
  terminal_.Write(painter_.Paint(*screen_, {}, terminal_.Size()));
  terminal_.NoteLeavePlace(screen_->Position());
}

}  // namespace tarnovik
