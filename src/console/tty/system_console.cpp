#include "console/tty/system_console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "console/model/run/end_of_run.h"
#include "console/model/model_console.h"
#include "console/model/screen_renderer.h"
#include "console/tty/parts.h"
#include "console/tty/write_all.h"

namespace tarnovik {
namespace {

std::optional<std::uint8_t> ReadByte(int fd, const std::function<int(int)>& waitReadable) {
  for (;;) {
    // A read would be restarted after a signal's handler (SA_RESTART); the
    // wait is not, so a resize is served while nothing has come.
    if (waitReadable && waitReadable(fd) < 0 && errno == EINTR) continue;
    unsigned char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Nothing has come yet, which is no end of the input: wait, by the
      // loop's own wait where there is one.
      if (!waitReadable) WaitUntilReady(fd, POLLIN);
      continue;
    }
    return std::nullopt;
  }
}

// Standard input is a terminal in line mode that echoes the end of a line
// it reads.
bool StdinEchoesLineEnds() {
  termios settings{};
  if (::tcgetattr(STDIN_FILENO, &settings) != 0) return false;  // no terminal
  return (settings.c_lflag & ICANON) != 0 && (settings.c_lflag & (ECHO | ECHONL)) != 0;
}

// Standard input is open for reading. Open for writing only (tarnovik 0>&1
// with standard output a pipe) it never polls readable, though its read
// fails at once: the wait would never end.
bool StdinOpenForReading() {
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

}  // namespace

SystemStreams::SystemStreams(bool plain, std::function<std::optional<std::uint8_t>()> readKeystroke,
                             std::function<int(int)> waitReadable)
    : stdoutIsTerminal_(::isatty(STDOUT_FILENO) == 1),
      stdinIsConsole_(!plain && ::isatty(STDIN_FILENO) == 1),
      stdoutIsConsole_(!plain && stdoutIsTerminal_),
      terminalEchoesLines_(plain && stdoutIsTerminal_ && StdinEchoesLineEnds()),
      readKeystroke_(std::move(readKeystroke)),
      waitReadable_(StdinOpenForReading() ? std::move(waitReadable) : nullptr) {}

std::optional<std::uint8_t> SystemStreams::ReadStdinByte() {
  const std::optional<std::uint8_t> byte = ReadByte(STDIN_FILENO, waitReadable_);
  lineEndShown_ = terminalEchoesLines_ && byte == '\n';
  return byte;
}

std::optional<std::uint8_t> SystemStreams::ReadStdinKeystroke() {
  return readKeystroke_ ? readKeystroke_() : ReadStdinByte();
}

void SystemStreams::WriteStdout(std::string_view bytes) {
  if (lineEndShown_) {
    lineEndShown_ = false;
    if (bytes.starts_with("\r\n")) bytes.remove_prefix(2);
  }
  if (!pending_.Hold(STDOUT_FILENO, bytes)) EndRunAfterFailedWrite(errno, stdoutIsTerminal_);
}

void SystemStreams::Flush() {
  if (pending_.Empty() || pending_.WriteTo(STDOUT_FILENO)) return;
  EndRunAfterFailedWrite(errno, stdoutIsTerminal_);
}

ClockReading LocalClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

// The parts: on a terminal, its own keyboard (raw mode, escape sequences
// decoded) and its screen; where standard input is no terminal the keys are
// never read, and without any terminal, or on a plain one, nothing is drawn.
// What must be put back at the end hooks into AtEndOfRun
// (console/model/run/end_of_run.h), which every way out of the run reaches,
// and into the terminal guard's signal handlers.
std::unique_ptr<Console> MakeSystemConsole() {
  // A reader of standard output that goes away shows up as a failed write,
  // which ends the run quietly, not as a signal; so does a file that has
  // reached its size limit (ulimit -f), whose failed write is reported.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // The time zone read now, while memory can surely be had: the C library
  // reads it at its first use otherwise, and makes do with UTC if it cannot.
  ::tzset();
  const bool plain = IsPlainTerminal(std::getenv("TERM"));
  TerminalParts terminal = OpenTerminalParts(plain);
  ConsoleParts parts;
  parts.keys = terminal.keys ? std::move(terminal.keys) : std::make_unique<NoKeyboard>();
  parts.renderer = terminal.renderer ? std::move(terminal.renderer) : std::make_unique<NullRenderer>();
  parts.streams =
      std::make_unique<SystemStreams>(plain, std::move(terminal.readKeystroke), std::move(terminal.waitReadable));
  parts.clock = LocalClock;
  return std::make_unique<ModelConsole>(std::move(parts));
}

}  // namespace tarnovik
