#include "console/windows/keyboard.h"

#include <array>

namespace tarnovik {
namespace {

// The wake-up written into the console's input: an event no console sends
// by itself in a program without a menu.
constexpr UINT kWakeCommand = 0x7A4B;

}  // namespace

WindowsKeys::WindowsKeys(HANDLE input, std::function<void()> resized)
    : input_(input), resized_(std::move(resized)) {
  // A console that only takes the keyboard over once it is first read
  // (Wine's, on a terminal) would echo what is typed before that: a look
  // that waits for nothing takes it over at once.
  DWORD count = 0;
  GetNumberOfConsoleInputEvents(input_, &count);
  INPUT_RECORD record;
  PeekConsoleInputW(input_, &record, 1, &count);
}

std::optional<Key> WindowsKeys::Take() {
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!queue_.empty()) {
        const Key key = queue_.front();
        queue_.pop_front();
        return key;
      }
    }
    if (!ReadEvents()) return std::nullopt;
  }
}

bool WindowsKeys::ReadEvents() {
  std::array<INPUT_RECORD, 64> records;
  DWORD count = 0;
  if (!ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &count)) return false;
  bool resized = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (DWORD i = 0; i < count; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
      const std::optional<Key> key = translator_.Translate({event.bKeyDown != FALSE, event.wVirtualKeyCode,
                                                            event.wVirtualScanCode, event.uChar.UnicodeChar,
                                                            event.dwControlKeyState});
      if (!key) continue;
      // A key held down comes as one event with its count of repeats.
      for (WORD n = 0; n < (event.wRepeatCount > 0 ? event.wRepeatCount : 1); ++n) queue_.push_back(*key);
    }
  }
  if (resized && resized_) resized_();
  return true;
}

void WindowsKeys::DiscardTypeAhead() {
  FlushConsoleInputBuffer(input_);
  const std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  translator_.Reset();
}

void WindowsKeys::Push(Key key) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(key);
  }
  INPUT_RECORD wake{};
  wake.EventType = MENU_EVENT;
  wake.Event.MenuEvent.dwCommandId = kWakeCommand;
  DWORD written = 0;
  WriteConsoleInputW(input_, &wake, 1, &written);
}

}  // namespace tarnovik
