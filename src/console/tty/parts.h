#pragma once
// The keyboard and the screen of the terminal the program runs on, with
// raw mode entered and the guard in place. Either is null where the process
// lacks it: no keyboard when standard input is redirected, no screen when
// there is no terminal at all (then no escape code is written anywhere).
//
// A plain terminal (TERM unset or "dumb": an editor's shell buffer, some
// IDE consoles) takes no escape sequence at all: it gets no screen and no
// keyboard of ours, only a way to read one keystroke, and keeps its own line
// mode for everything else.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/model/key_source.h"
#include "console/model/screen_renderer.h"

namespace tarnovik {

struct TerminalParts {
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<ScreenRenderer> renderer;
  std::function<std::optional<std::uint8_t>()> readKeystroke;  // a plain terminal's
  // Waits for another descriptor than the keyboard while serving the
  // terminal's signals (a resize redraws the screen); null without a
  // screen.
  std::function<int(int)> waitReadable;
};

// Whether TERM names a terminal that takes no escape sequence.
bool IsPlainTerminal(const char* term);

TerminalParts OpenTerminalParts(bool plain);

}  // namespace tarnovik
