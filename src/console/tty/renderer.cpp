#include "console/tty/renderer.h"

namespace tarnovik {

TerminalRenderer::TerminalRenderer(TerminalGuard& terminal)
    : terminal_(terminal), batch_(terminal.LinuxConsole()) {
  terminal_.SetRepaint([this] { Repaint(); });
}

TerminalRenderer::~TerminalRenderer() { terminal_.SetRepaint(nullptr); }

void TerminalRenderer::Show(const Screen& screen, const ScreenChanges& changes) {
  if (!batch_.Add(screen, changes)) return;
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
  const bool pending = batch_.Pending();
  if (pending) terminal_.Service();  // a resize or a return from a stop draws all anew first
  terminal_.Write(batch_.Paint(terminal_.Size()));
  if (pending) terminal_.NoteLeavePlace(batch_.screen()->Position());
}

void TerminalRenderer::Repaint() {
  if (!batch_.screen()) return;
  terminal_.Write(batch_.Repaint(terminal_.Size()));
  terminal_.NoteLeavePlace(batch_.screen()->Position());
}

}  // namespace tarnovik
