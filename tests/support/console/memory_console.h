#pragma once
// A console in memory for tests: the screen model with nothing shown,
// scripted keystrokes, standard streams as strings, a clock that is set.

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/model/key_source.h"
#include "console/model/model_console.h"
#include "console/model/standard_streams.h"

namespace tarnovik {

// Keystrokes come in batches. A batch is typed ahead: Take serves it,
// DiscardTypeAhead drops what is left of it. The next batch is typed only
// once the program waits with nothing left to take. With no batch left,
// Take reports that no key can come any more.
class ScriptedKeys final : public KeySource {
 public:
  void Type(std::vector<Key> batch) { batches_.push_back(std::move(batch)); }
  std::optional<Key> Take() override;
  void DiscardTypeAhead() override;
  std::size_t Left() const;  // keystrokes not taken nor discarded

 private:
  std::deque<std::vector<Key>> batches_;
  std::size_t next_ = 0;  // within the first batch
};

class MemoryStreams final : public StandardStreams {
 public:
  bool stdinIsConsole = true;
  bool stdoutIsConsole = true;
  std::string stdinBytes;   // what is left to read; bytes are taken off the front
  std::string stdoutBytes;  // everything written

  bool StdinIsConsole() const override { return stdinIsConsole; }
  bool StdoutIsConsole() const override { return stdoutIsConsole; }
  std::optional<std::uint8_t> ReadStdinByte() override;
  void WriteStdout(std::string_view bytes) override { stdoutBytes += bytes; }
};

class BellCounter final : public ScreenRenderer {
 public:
  int bells = 0;
  void Show(const Screen&, const ScreenChanges&) override {}
  void Bell() override { ++bells; }
};

struct SettableClock {
  std::vector<ClockReading> readings{{12, 0, 0, 0}};
  int reads = 0;
  ClockReading Read() {
    if (readings.empty()) return {0, 0, 0, 0};
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(reads), readings.size() - 1);
    ++reads;
    return readings[at];
  }
};

class MemoryConsole final : public ModelConsole {
 public:
  MemoryConsole();

  ScriptedKeys& keys() { return *keys_; }
  MemoryStreams& streams() { return *streams_; }
  int Bells() const { return renderer_->bells; }
  // Every reading from now on; or one reading after another, the last kept.
  void SetClock(ClockReading reading) { clock_->readings = {reading}; }
  void SetClockReadings(std::vector<ClockReading> readings) { clock_->readings = std::move(readings); }
  int ClockReads() const { return clock_->reads; }

  // The cursor as it stood at each wait for a keystroke.
  const std::vector<CursorShape>& CursorAtKeyWaits() const { return cursorAtKeyWaits_; }
  Key TakeKey() override {
    cursorAtKeyWaits_.push_back(screen().Cursor());
    return ModelConsole::TakeKey();
  }

 private:
  MemoryConsole(ScriptedKeys* keys, MemoryStreams* streams, BellCounter* renderer,
                std::shared_ptr<SettableClock> clock);

  ScriptedKeys* keys_;
  MemoryStreams* streams_;
  BellCounter* renderer_;
  std::shared_ptr<SettableClock> clock_;
  std::vector<CursorShape> cursorAtKeyWaits_;
};

}  // namespace tarnovik
