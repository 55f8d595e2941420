#include "console/tty/renderer.h"

#include <string_view>

namespace tarnovik {
namespace {

// A paint goes out in pieces of at most this many bytes, each ending with a
// line where it can: a long listing then reaches the terminal while the
// rest is still being written.
constexpr std::size_t kMostPiece = 64 * 1024;

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalGuard& terminal)
    : terminal_(terminal), batch_(terminal.LinuxConsole()) {
  terminal_.SetRepaint([this] { Repaint(); });
}

TerminalRenderer::~TerminalRenderer() { terminal_.SetRepaint(nullptr); }

void TerminalRenderer::Show(const Screen& screen, const ScreenChanges& changes) {
  if (!batch_.Add(screen, changes, terminal_.Size())) return;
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
  WriteInPieces(batch_.Paint(terminal_.Size()));
  if (pending) terminal_.NoteLeavePlace(batch_.screen()->Position());
}

void TerminalRenderer::Repaint() {
  if (!batch_.screen()) return;
  WriteInPieces(batch_.Repaint(terminal_.Size()));
  terminal_.NoteLeavePlace(batch_.screen()->Position());
}

// All but the last piece written at once; the last is held for the
// caller's flush, with whatever follows it (the bell).
void TerminalRenderer::WriteInPieces(std::string_view bytes) {
  while (bytes.size() > kMostPiece) {
    std::size_t size = bytes.rfind('\n', kMostPiece - 1);
    size = size == std::string_view::npos ? kMostPiece : size + 1;
    terminal_.Write(bytes.substr(0, size));
    terminal_.Flush();
    bytes.remove_prefix(size);
  }
  terminal_.Write(bytes);
}

}  // namespace tarnovik
