#pragma once
// The real process's console: the screen model shown by a renderer, keys
// from a key source, the process's standard streams and the local clock.
// MakeSystemConsole is the one place that chooses the parts.

#include <functional>
#include <memory>

#include "console/console.h"
#include "console/key_source.h"
#include "console/standard_streams.h"
#include "console/write_all.h"

namespace tarnovik {

std::unique_ptr<Console> MakeSystemConsole();

// File descriptors 0 and 1: input unbuffered, output held back until Flush
// or until a good many bytes have come together. A reader of standard output
// that has gone ends the run quietly. On a plain terminal neither stream
// counts as the console: the texts go to it as lines, the entry is read in
// its own line mode, and `readKeystroke` serves the key waits.
class SystemStreams final : public StandardStreams {
 public:
  SystemStreams(bool plain, std::function<std::optional<std::uint8_t>()> readKeystroke);
  bool StdinIsConsole() const override { return stdinIsConsole_; }
  bool StdoutIsConsole() const override { return stdoutIsConsole_; }
  std::optional<std::uint8_t> ReadStdinByte() override;
  std::optional<std::uint8_t> ReadStdinKeystroke() override;
  void WriteStdout(std::string_view bytes) override;
  void Flush() override;

 private:
  bool stdinIsConsole_;
  bool stdoutIsConsole_;
  std::function<std::optional<std::uint8_t>()> readKeystroke_;
  HeldOutput pending_;
};

// For a process whose standard input is no keyboard of ours (redirected, or
// a plain terminal read line by line): the dialogue never asks it for a key,
// and if it did the run would end quietly.
class NoKeyboard final : public KeySource {
 public:
  std::optional<Key> Take() override { return std::nullopt; }
  void DiscardTypeAhead() override {}
};

ClockReading LocalClock();

}  // namespace tarnovik
