/*
 * Feeds scripted keystrokes and input bytes to a console held in memory, and hands the test parts
 * to ModelConsole while keeping access to them.
 */
#include "support/console/memory_console.h"

namespace tarnovik {

std::optional<Key> ScriptedKeys::Take() {
  // A used-up batch is dropped only here, at the next Take; empty batches are skipped on the way.
  while (!batches_.empty() && next_ >= batches_.front().size()) {
    batches_.pop_front();
    next_ = 0;
  }
  if (batches_.empty()) return std::nullopt;
  return batches_.front()[next_++];
}

void ScriptedKeys::DiscardTypeAhead() {
  // Marks the first batch as used up but leaves it in place, so a second call cannot reach the
  // next batch.
  if (!batches_.empty()) next_ = batches_.front().size();
}

std::size_t ScriptedKeys::Left() const {
  std::size_t left = 0;
  for (const auto& batch : batches_) left += batch.size();
  return batches_.empty() ? 0 : left - next_;
}

std::optional<std::uint8_t> MemoryStreams::ReadStdinByte() {
  if (stdinBytes.empty()) return std::nullopt;
  const auto byte = static_cast<std::uint8_t>(stdinBytes.front());
  stdinBytes.erase(0, 1);
  return byte;
}

MemoryConsole::MemoryConsole()
    : MemoryConsole(new ScriptedKeys, new MemoryStreams, new BellCounter,
                    std::make_shared<SettableClock>()) {}

MemoryConsole::MemoryConsole(ScriptedKeys* keys, MemoryStreams* streams, BellCounter* renderer,
                             std::shared_ptr<SettableClock> clock)
    : ModelConsole(ConsoleParts{std::unique_ptr<KeySource>(keys),
                                std::unique_ptr<ScreenRenderer>(renderer),
                                std::unique_ptr<StandardStreams>(streams),
                                [clock] { return clock->Read(); }}),
      keys_(keys),
      streams_(streams),
      renderer_(renderer),
      clock_(std::move(clock)) {}

}  // namespace tarnovik
