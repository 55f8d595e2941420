/*
 * Collects screen changes in a batch and writes the painted bytes out when the batch is due, on a
 * flush or before a bell. Letting the page draw is a separate, slower step, whose time is noted to
 * limit how often key waits repeat it.
 */
#include "console/browser/page_renderer.h"

#include <string>
#include <utility>

#include "console/terminal/escape_sequences.h"

namespace tarnovik {

PageRenderer::PageRenderer(std::function<void(std::string_view)> write, std::function<void()> flushed,
                           std::chrono::milliseconds showInterval)
    : write_(std::move(write)), flushed_(std::move(flushed)), showInterval_(showInterval) {}

void PageRenderer::Show(const Screen& screen, const ScreenChanges& changes) {
  if (batch_.Add(screen, changes, TerminalSize{})) Paint();
}

void PageRenderer::Flush() {
  Paint();
  LetPageShow();
}

void PageRenderer::FlushBeforeKey() {
  Paint();
  // With 50 ms, a key 20 ms after the last showing is painted but not waited for. Before any
  // showing the wait takes place.
  if (lastShown_ && std::chrono::steady_clock::now() - *lastShown_ < showInterval_) return;
  LetPageShow();
}

void PageRenderer::Bell() {
  Paint();
  write_(escape::kBell);
}

void PageRenderer::LetPageShow() {
  if (!flushed_) return;
  flushed_();
  lastShown_ = std::chrono::steady_clock::now();
}

void PageRenderer::Paint() {
  // Asked before painting, so that it tells of the batch as it was collected.
  const bool pending = batch_.Pending();
  const std::string_view bytes = batch_.Paint(TerminalSize{});
  if (pending) write_(bytes);
}

}  // namespace tarnovik
