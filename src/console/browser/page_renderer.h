#pragma once
// Shows the screen model on the page's terminal: the painter's bytes, as a
// real terminal of 80 by 25 would get them, handed to `write`, so that the
// rows that scroll off go into the page terminal's scrollback too. As on a
// terminal, the changes of a few milliseconds are painted together, and all
// of them on Flush, after which `flushed` lets the page show them. Before a
// key is taken it does so at most once every `showInterval`: the keys of a
// paste then follow one another without a wait for the page each, while
// what comes before long work (the start time stamp) is always shown. The
// page's terminal never changes its size, so nothing is ever drawn anew.

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "console/model/screen_renderer.h"
#include "console/terminal/paint_batch.h"

namespace tarnovik {

class PageRenderer final : public ScreenRenderer {
 public:
  PageRenderer(std::function<void(std::string_view)> write, std::function<void()> flushed = nullptr,
               std::chrono::milliseconds showInterval = std::chrono::milliseconds{50});

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Flush() override;
  void FlushBeforeKey() override;
  void Bell() override;

 private:
  void Paint();
  void LetPageShow();

  std::function<void(std::string_view)> write_;
  std::function<void()> flushed_;
  std::chrono::milliseconds showInterval_;
  std::optional<std::chrono::steady_clock::time_point> lastShown_;
  PaintBatch batch_{false};
};

}  // namespace tarnovik
