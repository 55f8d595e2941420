#include "console/browser/page_renderer.h"

#include <string>
#include <utility>

#include "console/terminal/escape_sequences.h"

namespace tarnovik {

PageRenderer::PageRenderer(std::function<void(std::string_view)> write, std::function<void()> flushed,
                           std::chrono::milliseconds showInterval)
    : write_(std::move(write)), flushed_(std::move(flushed)), showInterval_(showInterval) {}

void PageRenderer::Show(const Screen& screen, const ScreenChanges& changes) {
  if (batch_.Add(screen, changes)) Paint();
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
  const bool pending = batch_.Pending();
  const std::string bytes = batch_.Paint(TerminalSize{});
  if (pending) write_(bytes);
}

}  // namespace tarnovik
