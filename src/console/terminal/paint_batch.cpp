#include "console/terminal/paint_batch.h"

namespace tarnovik {

bool PaintBatch::Add(const Screen& screen, const ScreenChanges& changes) {
  screen_ = &screen;
  // The painter compares every cell it shows, so the rows touched need not
  // be tracked across changes; the scrolls must, to let the terminal do them.
  pending_.scrolled += changes.scrolled;
  pending_.rows |= changes.rows;
  painted_ = false;
  return std::chrono::steady_clock::now() - lastPaint_ >= kPaintInterval;
}

std::string PaintBatch::Paint(TerminalSize size) {
  lastPaint_ = std::chrono::steady_clock::now();
  if (!Pending()) return {};
  painted_ = true;
  std::string bytes = painter_.Paint(*screen_, pending_, size);
  pending_ = {};
  return bytes;
}

std::string PaintBatch::Repaint(TerminalSize size) {
  if (!screen_) return {};
  painter_.Forget();
  pending_ = {};
  painted_ = true;
  return painter_.Paint(*screen_, {}, size);
}

}  // namespace tarnovik
