#pragma once
// The keyboard: keystrokes in the order typed, already decoded into Keys.
// A keystroke that makes no key of its own (a character code page 437 lacks)
// may come as Key::Extended(Scan::kNoKey): the entry sounds the bell for it, a key wait
// takes it as any key.

#include <optional>

#include "console/model/key.h"

namespace tarnovik {

class KeySource {
 public:
  virtual ~KeySource() = default;

  // The next keystroke, waiting for it without spinning the processor.
  // Nothing when no key can come any more (the keyboard or terminal has gone);
  // the console then ends the run quietly.
  virtual std::optional<Key> Take() = 0;

  // Drops every keystroke typed so far and not yet taken.
  virtual void DiscardTypeAhead() = 0;
};

}  // namespace tarnovik
