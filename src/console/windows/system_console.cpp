/*
 * Builds the console's parts and hands them to a ModelConsole. Screen and keyboard are tested
 * separately, so either can be replaced alone, by a NullRenderer or a NoKeyboard. The renderer
 * comes first because the keyboard's resize callback captures it.
 */
#include "console/windows/system_console.h"

#include <windows.h>

#include "console/model/model_console.h"
#include "console/windows/console_state.h"
#include "console/windows/keyboard.h"
#include "console/windows/renderer.h"
#include "console/windows/streams.h"

namespace tarnovik {
namespace {

// For a process whose standard input is no console: the key waits read
// bytes instead, and a key asked for ends the run quietly.
class NoKeyboard final : public KeySource {
 public:
  std::optional<Key> Take() override { return std::nullopt; }
  void DiscardTypeAhead() override {}
};

}  // namespace

ClockReading WindowsLocalClock() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Whole division keeps the hundredths within 0 to 99: 987 ms gives 98.
  return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

std::unique_ptr<Console> MakeWindowsConsole() {
  WindowsConsoleState* console = WindowsConsoleState::Open();
  ConsoleParts parts;
  WindowsRenderer* renderer = nullptr;
  if (console && console->HasScreen()) {
    auto owned = std::make_unique<WindowsRenderer>(*console);
    // Moving the unique_ptr leaves the object in place, so this pointer holds as long as the
    // console keeps its renderer.
    renderer = owned.get();
    parts.renderer = std::move(owned);
  } else {
    parts.renderer = std::make_unique<NullRenderer>();
  }
  if (console && console->HasKeyboard()) {
    auto keys = std::make_unique<WindowsKeys>(console->Input(), [renderer] {
      if (renderer) renderer->Resized();
    });
    // Taken before the move below, which leaves keys null.
    console->SetKeySink(keys.get());
    parts.keys = std::move(keys);
  } else {
    parts.keys = std::make_unique<NoKeyboard>();
  }
  parts.streams = std::make_unique<WindowsStreams>();
  parts.clock = WindowsLocalClock;
  return std::make_unique<ModelConsole>(std::move(parts));
}

}  // namespace tarnovik
