#include "console/browser/page_renderer.h"

#include <utility>

#include "console/terminal/escape_sequences.h"

namespace tarnovik {

PageRenderer::PageRenderer(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

void PageRenderer::Show(const Screen& screen, const ScreenChanges& changes) {
  write_(painter_.Paint(screen, changes, TerminalSize{}));
}

void PageRenderer::Bell() { write_(escape::kBell); }

}  // namespace tarnovik
