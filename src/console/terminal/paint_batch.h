#pragma once
// The screen model's changes gathered for the painter, so that those of a
// few milliseconds are painted in one piece: a listing's lines then go out
// in few writes and still look continuous. Used by the renderers of the
// terminal and of the page.

#include <chrono>
#include <string>

#include "console/model/screen.h"
#include "console/terminal/screen_painter.h"

namespace tarnovik {

class PaintBatch {
 public:
  explicit PaintBatch(bool linuxConsole) : painter_(linuxConsole) {}

  // Notes the changes; true when they are due to be painted now, the last
  // paint being long enough ago.
  bool Add(const Screen& screen, const ScreenChanges& changes);
  bool Pending() const { return screen_ && !painted_; }

  // The bytes for what is pending, empty when nothing is.
  std::string Paint(TerminalSize size);
  // The bytes for the whole screen anew: what the terminal shows is unknown.
  std::string Repaint(TerminalSize size);

  const Screen* screen() const { return screen_; }  // the model last shown

 private:
  static constexpr std::chrono::milliseconds kPaintInterval{8};

  ScreenPainter painter_;
  const Screen* screen_ = nullptr;
  ScreenChanges pending_;  // changes not painted yet
  bool painted_ = true;    // nothing is waiting to be painted
  std::chrono::steady_clock::time_point lastPaint_{};
};

}  // namespace tarnovik
