#pragma once
// The keyboard of the Windows console: key events read with
// ReadConsoleInputW and made keys (key_translation.h), in the order typed.
// Ctrl+Break, and Ctrl+C where the console signals it rather than queueing
// it, come from the control handler's thread: they join the queue and wake
// a read that is waiting, by an event of no meaning written into the
// console's input. A change of the window's size is passed on as it comes.

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "console/model/key_source.h"
#include "console/windows/console_state.h"
#include "console/windows/key_translation.h"

namespace tarnovik {

class WindowsKeys final : public KeySource, public KeySink {
 public:
  WindowsKeys(HANDLE input, std::function<void()> resized);

  std::optional<Key> Take() override;
  void DiscardTypeAhead() override;
  void Push(Key key) override;

 private:
  // Reads what the console has, waiting for at least one event; false once
  // the console has gone.
  bool ReadEvents();

  HANDLE input_;
  std::function<void()> resized_;
  KeyTranslator translator_;
  std::mutex mutex_;  // the queue: the handler pushes from its own thread
  std::deque<Key> queue_;
};

}  // namespace tarnovik
