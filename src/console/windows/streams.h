#pragma once
// Standard input and output of a Windows process as the console sees them:
// each is the console, or redirected to a file or pipe, told apart by
// GetFileType and GetConsoleMode. Redirected, their bytes go through
// ReadFile and WriteFile as they stand, with no translation of line ends:
// the same UTF-8 with CR LF as everywhere. Output is held back until Flush
// or until a good many bytes have come together. A reader that has gone
// ends the run quietly; output that cannot be written for another reason
// ends it with a line on standard error and exit status 1.

#include <windows.h>

#include <string>

#include "console/model/standard_streams.h"

namespace tarnovik {

class WindowsStreams final : public StandardStreams {
 public:
  WindowsStreams();

  bool StdinIsConsole() const override { return stdinIsConsole_; }
  bool StdoutIsConsole() const override { return stdoutIsConsole_; }
  std::optional<std::uint8_t> ReadStdinByte() override;
  void WriteStdout(std::string_view bytes) override;
  void Flush() override;

 private:
  static constexpr std::size_t kMostHeld = 64 * 1024;

  HANDLE stdin_;
  HANDLE stdout_;
  bool stdinIsConsole_;
  bool stdoutIsConsole_;
  std::string held_;
};

// Whether the handle is a console's (not a file, pipe or other device).
bool IsConsoleHandle(HANDLE handle);

}  // namespace tarnovik
