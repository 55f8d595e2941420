#include "console/terminal/terminal_renderer.h"

namespace tarnovik {

TerminalRenderer::TerminalRenderer(TerminalGuard& terminal)
    : terminal_(terminal), painter_(terminal.LinuxConsole()) {
  terminal_.SetRepaint([this] { Repaint(); });
}

TerminalRenderer::~TerminalRenderer() { terminal_.SetRepaint(nullptr); }

void TerminalRenderer::Show(const Screen& screen, const ScreenChanges& changes) {
  screen_ = &screen;
  // The painter compares every cell it shows, so the rows touched need not
  // be tracked across changes; the scrolls must, to let the terminal do them.
  pending_.scrolled += changes.scrolled;
  pending_.rows |= changes.rows;
  painted_ = false;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPaint_ < kPaintInterval) return;
  Paint();
  terminal_.Flush();
}

void TerminalRenderer::Flush() {
  Paint();
  terminal_.Flush();
}

void TerminalRenderer::Bell() {
  Paint();
  terminal_.Bell();
}

void TerminalRenderer::Paint() {
  lastPaint_ = std::chrono::steady_clock::now();
  if (!screen_ || painted_) return;
  painted_ = true;
  terminal_.Service();
  terminal_.Write(painter_.Paint(*screen_, pending_, terminal_.Size()));
  terminal_.NoteLeavePlace(screen_->Position());
  pending_ = {};
}

void TerminalRenderer::Repaint() {
  if (!screen_) return;
  painter_.Forget();
  pending_ = {};
  painted_ = true;
  terminal_.Write(painter_.Paint(*screen_, {}, terminal_.Size()));
  terminal_.NoteLeavePlace(screen_->Position());
}

}  // namespace tarnovik
