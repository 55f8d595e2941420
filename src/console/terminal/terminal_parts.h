#pragma once
// The keyboard and the screen of the terminal the program runs on, with
// raw mode entered and the guard in place. Either is null where the process
// lacks it: no keyboard when standard input is redirected, no screen when
// there is no terminal at all (then no escape code is written anywhere).

#include <memory>

#include "console/key_source.h"
#include "console/screen_renderer.h"

namespace tarnovik {

struct TerminalParts {
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<ScreenRenderer> renderer;
};

TerminalParts OpenTerminalParts();

}  // namespace tarnovik
