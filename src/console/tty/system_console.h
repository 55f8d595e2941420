#pragma once
// The real process's console: the screen model shown by a renderer, keys
// from a key source, the process's standard streams and the local clock.
// MakeSystemConsole is the one place that chooses the parts.

#include <functional>
#include <memory>

#include "console/model/console.h"
#include "console/model/key_source.h"
#include "console/model/standard_streams.h"
#include "console/tty/write_all.h"

namespace tarnovik {

std::unique_ptr<Console> MakeSystemConsole();

// File descriptors 0 and 1: input unbuffered, output held back until Flush
// or until a good many bytes have come together. A reader of standard output
// that has gone ends the run quietly. On a plain terminal neither stream
// counts as the console: the texts go to it as lines, the entry is read in
// its own line mode, and `readKeystroke` serves the key waits. There the
// terminal's echo of Enter has already ended the entry's line, so the line
// end written next is left out: no empty row under the typed line. Standard
// input open for reading is waited for with `waitReadable` where given (the
// terminal's wait, which serves its signals), so that a resize meanwhile
// redraws the screen.
class SystemStreams final : public StandardStreams {
 public:
  SystemStreams(bool plain, std::function<std::optional<std::uint8_t>()> readKeystroke,
                std::function<int(int)> waitReadable = nullptr);
  bool StdinIsConsole() const override { return stdinIsConsole_; }
  bool StdoutIsConsole() const override { return stdoutIsConsole_; }
  std::optional<std::uint8_t> ReadStdinByte() override;
  std::optional<std::uint8_t> ReadStdinKeystroke() override;
  void WriteStdout(std::string_view bytes) override;
  void Flush() override;

 private:
  bool stdoutIsTerminal_;  // at the start: once it has hung up, isatty fails
  bool stdinIsConsole_;
  bool stdoutIsConsole_;
  bool terminalEchoesLines_;  // a plain terminal whose line mode echoes a line's end
  bool lineEndShown_ = false;  // the terminal has just echoed one
  std::function<std::optional<std::uint8_t>()> readKeystroke_;
  std::function<int(int)> waitReadable_;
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
