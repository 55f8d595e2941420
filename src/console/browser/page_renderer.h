#pragma once
// Shows the screen model on the page's terminal: the painter's bytes, as a
// real terminal of 80 by 25 would get them, handed to `write`. The page's
// terminal never changes its size, so nothing is ever drawn anew.

#include <functional>
#include <string_view>

#include "console/screen_renderer.h"
#include "console/terminal/screen_painter.h"

namespace tarnovik {

class PageRenderer final : public ScreenRenderer {
 public:
  explicit PageRenderer(std::function<void(std::string_view)> write);

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Bell() override;

 private:
  std::function<void(std::string_view)> write_;
  ScreenPainter painter_{false};
};

}  // namespace tarnovik
