/*
 * Fetches the standard handles and tests them for a console once, at construction. Input is read
 * one byte per call, while output gathers in held_ until it reaches 64 KiB or Flush is called. The
 * last output needs a closing Flush, as no destructor writes it.
 */
#include "console/windows/streams.h"

#include <cerrno>

#include "console/model/run/end_of_run.h"

namespace tarnovik {

bool IsConsoleHandle(HANDLE handle) {
  // NUL is a character device too, so the file type alone does not settle it; GetConsoleMode fails
  // for such a device.
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode);
}

WindowsStreams::WindowsStreams()
    : stdin_(GetStdHandle(STD_INPUT_HANDLE)),
      stdout_(GetStdHandle(STD_OUTPUT_HANDLE)),
      stdinIsConsole_(IsConsoleHandle(stdin_)),
      stdoutIsConsole_(IsConsoleHandle(stdout_)) {}

std::optional<std::uint8_t> WindowsStreams::ReadStdinByte() {
  unsigned char byte = 0;
  DWORD read = 0;
  // A file at its end reads nothing; a pipe whose writer has gone fails
  // (ERROR_BROKEN_PIPE) on Windows and reads nothing under Wine.
  if (!ReadFile(stdin_, &byte, 1, &read, nullptr) || read != 1) return std::nullopt;
  return byte;
}

void WindowsStreams::WriteStdout(std::string_view bytes) {
  held_ += bytes;
  if (held_.size() >= kMostHeld) Flush();
}

void WindowsStreams::Flush() {
  std::size_t done = 0;
  while (done < held_.size()) {
    DWORD written = 0;
    // At most 1 MiB per call, so the size always fits a DWORD.
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(held_.size() - done, 1 << 20));
    // Success with nothing written counts as failure, or the loop would never advance.
    if (!WriteFile(stdout_, held_.data() + done, size, &written, nullptr) || written == 0) {
      const DWORD error = GetLastError();
      // Emptied before the run ends, so that a further Flush finds nothing to send.
      held_.clear();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) EndRun();
      EndRunOnWriteError(error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO);
    }
    done += written;
  }
  held_.clear();
}

}  // namespace tarnovik
