#pragma once
// When a renderer's changes held back are due to be painted: once the last
// paint lies a few milliseconds back. The clock is read once for so many
// changes: a listing makes tens of thousands, each far shorter than a
// reading. Shared by the renderers that hold changes back.

#include <chrono>

namespace tarnovik {

class PaintPace {
 public:
  // A change has come: true when it is due to be painted now.
  bool Due() {
    if (++changesUnclocked_ < kChangesPerClockReading) return false;
    changesUnclocked_ = 0;
    return std::chrono::steady_clock::now() - lastPaint_ >= kPaintInterval;
  }
  void Painted() { lastPaint_ = std::chrono::steady_clock::now(); }

 private:
  static constexpr std::chrono::milliseconds kPaintInterval{8};
  static constexpr int kChangesPerClockReading = 16;

  int changesUnclocked_ = kChangesPerClockReading;  // the first change reads the clock
  std::chrono::steady_clock::time_point lastPaint_{};
};

}  // namespace tarnovik
