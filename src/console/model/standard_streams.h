#pragma once
// Standard input and output as the console sees them: whether each is the
// console itself, and their bytes where they are redirected.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnovik {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  virtual bool StdinIsConsole() const = 0;
  virtual bool StdoutIsConsole() const = 0;

  // One byte of standard input, unbuffered; nothing at its end.
  virtual std::optional<std::uint8_t> ReadStdinByte() = 0;

  // What one keystroke sends, for a key wait: one byte, except on a terminal
  // in its own line mode, which is asked for a keystroke without waiting
  // for a whole line.
  virtual std::optional<std::uint8_t> ReadStdinKeystroke() { return ReadStdinByte(); }

  // Writes the bytes as they stand; they may be held back until Flush.
  virtual void WriteStdout(std::string_view bytes) = 0;
  virtual void Flush() {}
};

}  // namespace tarnovik
