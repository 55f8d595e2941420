#pragma once
// The real process's console: the screen model shown by a renderer, keys
// from a key source, the process's standard streams and the local clock.
// MakeSystemConsole is the one place that chooses the parts.

#include <memory>

#include "console/console.h"
#include "console/key_source.h"
#include "console/standard_streams.h"

namespace tarnovik {

std::unique_ptr<Console> MakeSystemConsole();

// File descriptors 0 and 1, unbuffered. A reader of standard output that has
// gone ends the run quietly.
class SystemStreams final : public StandardStreams {
 public:
  SystemStreams();
  bool StdinIsConsole() const override { return stdinIsConsole_; }
  bool StdoutIsConsole() const override { return stdoutIsConsole_; }
  std::optional<std::uint8_t> ReadStdinByte() override;
  void WriteStdout(std::string_view bytes) override;

 private:
  bool stdinIsConsole_;
  bool stdoutIsConsole_;
};

// Keys from a terminal on standard input as it stands (line-buffered, echoing):
// each byte one character, LF taken as Enter and DEL as Backspace.
class PlainTerminalKeys final : public KeySource {
 public:
  std::optional<Key> Take() override;
  void DiscardTypeAhead() override;
};

ClockReading LocalClock();

}  // namespace tarnovik
