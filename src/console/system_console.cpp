#include "console/system_console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "console/end_of_run.h"
#include "console/model_console.h"
#include "console/screen_renderer.h"
#include "console/terminal/terminal_parts.h"
#include "console/write_all.h"

namespace tarnovik {
namespace {

std::optional<std::uint8_t> ReadByte(int fd) {
  for (;;) {
    unsigned char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

Key PlainKey(std::uint8_t byte) {
  if (byte == '\n') return Key::Char(KeyChar::kEnter);
  if (byte == 0x7F) return Key::Char(KeyChar::kBackspace);
  return Key::Char(byte);
}

}  // namespace

SystemStreams::SystemStreams()
    : stdinIsConsole_(::isatty(STDIN_FILENO) == 1), stdoutIsConsole_(::isatty(STDOUT_FILENO) == 1) {}

std::optional<std::uint8_t> SystemStreams::ReadStdinByte() { return ReadByte(STDIN_FILENO); }

void SystemStreams::WriteStdout(std::string_view bytes) {
  if (!WriteAll(STDOUT_FILENO, bytes)) EndRun();
}

std::optional<Key> PlainTerminalKeys::Take() {
  for (;;) {
    const std::optional<std::uint8_t> byte = ReadByte(STDIN_FILENO);
    if (!byte) return std::nullopt;
    if (*byte != 0) return PlainKey(*byte);
  }
}

void PlainTerminalKeys::DiscardTypeAhead() { ::tcflush(STDIN_FILENO, TCIFLUSH); }

ClockReading LocalClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

// The parts: on a terminal, its own keyboard (raw mode, escape sequences
// decoded) and its screen; where standard input is no terminal the keys are
// never read, and without any terminal nothing is drawn. What must be put
// back at the end hooks into AtEndOfRun (console/end_of_run.h), which every
// way out of the run reaches, and into the terminal guard's signal handlers.
std::unique_ptr<Console> MakeSystemConsole() {
  // A reader of standard output that goes away shows up as a failed write,
  // which ends the run quietly, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  TerminalParts terminal = OpenTerminalParts();
  ConsoleParts parts;
  parts.keys = terminal.keys ? std::move(terminal.keys) : std::make_unique<PlainTerminalKeys>();
  parts.renderer = terminal.renderer ? std::move(terminal.renderer) : std::make_unique<NullRenderer>();
  parts.streams = std::make_unique<SystemStreams>();
  parts.clock = LocalClock;
  return std::make_unique<ModelConsole>(std::move(parts));
}

}  // namespace tarnovik
