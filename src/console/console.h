#pragma once
// All that the dialogue knows of the platform. Implementations: an in-memory
// console for tests, and the real one over a terminal and the standard streams.
// Texts are code page 437, one byte a character; conversion is the console's.

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/key.h"

namespace tarnovik {

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

struct ClockReading {
  int hours, minutes, seconds, hundredths;
};

class Console {
 public:
  virtual ~Console() = default;

  // The 80 by 25 screen, rows 1 to 24 scrolling, row 25 never printed on.
  virtual void SetColours(int foreground, int background) = 0;
  virtual void Clear() = 0;
  virtual void MoveToRow(int row) = 0;  // keeps the column
  virtual void Print(std::string_view text, bool lineEnd) = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  virtual void Bell() = 0;

  // The keyboard.
  virtual std::optional<Key> PollKey() = 0;  // never waits
  virtual Key TakeKey() = 0;                 // waits without spinning
  virtual void DiscardTypeAhead() = 0;

  // The standard streams.
  virtual bool StdinIsConsole() const = 0;
  virtual bool StdoutIsConsole() const = 0;
  virtual std::optional<std::uint8_t> ReadStdinByte() = 0;  // nothing at end of input
  virtual void WriteStdout(std::string_view text) = 0;     // written and flushed at once

  virtual ClockReading Now() = 0;
};

}  // namespace tarnovik
