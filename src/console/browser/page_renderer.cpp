#include "console/browser/page_renderer.h"

#include <utility>

#include "console/terminal/escape_sequences.h"

namespace tarnovik {

PageRenderer::PageRenderer(std::function<void(std::string_view)> write, std::function<void()> flushed,
                           std::chrono::milliseconds showInterval)
    : write_(std::move(write)), flushed_(std::move(flushed)), showInterval_(showInterval) {}

void PageRenderer::Show(const Screen& screen, const ScreenChanges& changes) {
  screen_ = &screen;
  // The painter compares every cell, so only the scrolls need adding up.
  pending_.scrolled += changes.scrolled;
  pending_.rows |= changes.rows;
  painted_ = false;
  if (std::chrono::steady_clock::now() - lastPaint_ >= kPaintInterval) Paint();
}

void PageRenderer::Flush() {
  Paint();
  if (!flushed_) return;
  const auto now = std::chrono::steady_clock::now();
  if (lastShown_ && now - *lastShown_ < showInterval_) return;
  flushed_();
  lastShown_ = std::chrono::steady_clock::now();
}

void PageRenderer::Bell() {
  Paint();
  write_(escape::kBell);
}

void PageRenderer::Paint() {
  lastPaint_ = std::chrono::steady_clock::now();
  if (!screen_ || painted_) return;
  painted_ = true;
  write_(painter_.Paint(*screen_, pending_, TerminalSize{}));
  pending_ = {};
}

}  // namespace tarnovik
