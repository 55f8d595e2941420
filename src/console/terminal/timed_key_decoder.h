#pragma once
// A KeyDecoder with the clock of the bytes pushed into it, for the readers
// that wait on a keyboard: an unfinished sequence is decided once it has
// waited kSequenceWait since its last bytes came, and the reader learns how
// long to wait for the rest.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "console/terminal/key_decoder.h"

namespace tarnovik {

class TimedKeyDecoder {
 public:
  explicit TimedKeyDecoder(std::uint8_t quitCharacter = kCtrlBackslash, bool linuxConsole = false)
      : decoder_(quitCharacter, linuxConsole) {}

  void Push(std::string_view bytes);
  // The next step from the bytes held: a key, NeedMore or Empty; each
  // refusal on the way rings `bell`.
  DecodeStep Next(const std::function<void()>& bell);
  // After NeedMore: how long the rest may still take to come, at least 1 ms.
  std::chrono::milliseconds WaitLeft() const;
  void Clear() { decoder_.Clear(); }

 private:
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point lastBytes_{};
};

}  // namespace tarnovik
