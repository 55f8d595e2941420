#pragma once
// All that the dialogue knows of the platform. Implementations: ModelConsole
// over the screen model (the system console, the web page's and the
// in-memory one for tests are all built on it). Texts are code page 437, one
// byte a character; conversion is the console's.

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/model/key.h"
#include "console/model/screen.h"

namespace tarnovik {

struct ClockReading {
  int hours, minutes, seconds, hundredths;
};

class Console {
 public:
  virtual ~Console() = default;

  // The 80 by 25 screen, rows 1 to 24 scrolling, row 25 never printed on.
  // These act on the screen even when standard output is redirected.
  virtual void SetColours(int foreground, int background) = 0;
  virtual void Clear() = 0;
  virtual void MoveToRow(int row) = 0;  // keeps the column

  // A text of the dialogue, by the print rules of the screen; where standard
  // output is redirected it goes there instead, as UTF-8, a line end as CR LF.
  virtual void Print(std::string_view text, bool lineEnd) = 0;

  // The entry line's echo: always on the screen, whatever standard output is.
  // Echo places the characters one by one (no line end is put in front of a
  // text that does not fit the row: it simply continues on the next one).
  virtual ScreenPosition Position() const = 0;
  virtual void MoveTo(ScreenPosition position) = 0;
  virtual void Echo(std::string_view text, bool lineEnd) = 0;

  virtual void SetCursor(CursorShape shape) = 0;  // shown at the print position
  virtual void Bell() = 0;

  // The keyboard. A keyboard that has gone ends the run quietly.
  virtual Key TakeKey() = 0;  // waits without spinning
  virtual void DiscardTypeAhead() = 0;

  // The standard streams. Reading shows all output first.
  virtual bool StdinIsConsole() const = 0;
  virtual bool StdoutIsConsole() const = 0;
  virtual std::optional<std::uint8_t> ReadStdinByte() = 0;  // nothing at end of input
  virtual std::optional<std::uint8_t> ReadStdinKeystroke() = 0;  // for a key wait

  // Output may be held back a little, to be written in few large pieces:
  // this shows all of it now (before long work; waits and the end do it
  // themselves).
  virtual void Flush() = 0;

  virtual ClockReading Now() = 0;
};

}  // namespace tarnovik
