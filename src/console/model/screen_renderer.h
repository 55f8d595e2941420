#pragma once
// Shows the screen model somewhere: on a terminal, or nowhere. The console
// calls Show after every change of the model; a renderer may hold changes
// back for a few milliseconds, to write them in one go, and shows them all
// at once on Flush (before long work and at the end) and on FlushBeforeKey
// (before each key is taken).

#include "console/model/screen.h"

namespace tarnovik {

class ScreenRenderer {
 public:
  virtual ~ScreenRenderer() = default;

  // The model has changed; `changes` says where since the last call (rows
  // scrolled, then rows touched). Redrawing the whole model is always right.
  // The print position and the cursor shape are the model's current ones.
  virtual void Show(const Screen& screen, const ScreenChanges& changes) = 0;
  virtual void Flush() {}
  // As Flush; a renderer may leave out there whatever only lets the screen
  // be seen, when keys come faster than it can be seen (a paste).
  virtual void FlushBeforeKey() { Flush(); }

  virtual void Bell() = 0;
};

// Shows nothing: for a process without a terminal, and for tests.
class NullRenderer final : public ScreenRenderer {
 public:
  void Show(const Screen&, const ScreenChanges&) override {}
  void Bell() override {}
};

}  // namespace tarnovik
