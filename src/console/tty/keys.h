#pragma once
// The keyboard of a terminal in raw mode: bytes read from it, decoded into
// Keys. A lone Esc is told from the start of a sequence by a short wait.
// Characters that code page 437 lacks are refused with the bell.

#include "console/model/key_source.h"
#include "console/tty/guard.h"
#include "console/terminal/timed_key_decoder.h"

namespace tarnovik {

class TerminalKeys final : public KeySource {
 public:
  explicit TerminalKeys(TerminalGuard& terminal);

  std::optional<Key> Take() override;
  void DiscardTypeAhead() override;

 private:
  // Reads what has arrived, waiting at most `timeoutMs` (-1: until
  // something comes). False once the terminal has gone.
  bool Read(int timeoutMs);

  TerminalGuard& terminal_;
  int fd_;
  TimedKeyDecoder decoder_;
  bool gone_ = false;
};

}  // namespace tarnovik
