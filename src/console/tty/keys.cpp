#include "console/tty/keys.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace tarnovik {

TerminalKeys::TerminalKeys(TerminalGuard& terminal)
    : terminal_(terminal), fd_(terminal.KeyboardFd()), decoder_(terminal.QuitCharacter(), terminal.LinuxConsole()) {}

bool TerminalKeys::Read(int timeoutMs) {
  if (gone_ || fd_ < 0) return false;
  const int ready = terminal_.WaitReadable(fd_, timeoutMs);
  if (ready < 0) return errno == EINTR || errno == EAGAIN;
  if (ready == 0) return true;
  // One byte at a time: the decoder asks for more only while a key is
  // unfinished, so no byte beyond the last key taken leaves the terminal's
  // queue: what was typed after the final key wait is the shell's, and on a
  // plain terminal what follows a key wait's keystroke is the entry's line.
  char byte;
  const ssize_t n = ::read(fd_, &byte, 1);
  if (n > 0) {
    decoder_.Push({&byte, 1});
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  // End of file or EIO: the terminal has hung up.
  gone_ = true;
  return false;
}

std::optional<Key> TerminalKeys::Take() {
  for (;;) {
    terminal_.Service();
    const DecodeStep step = decoder_.Next([this] { terminal_.Bell(); });
    if (step.status == DecodeStep::Status::Key) return step.key;
    int timeoutMs = -1;
    if (step.status == DecodeStep::Status::NeedMore) timeoutMs = static_cast<int>(decoder_.WaitLeft().count());
    if (!Read(timeoutMs)) return std::nullopt;
  }
}

void TerminalKeys::DiscardTypeAhead() {
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
  decoder_.Clear();
}

}  // namespace tarnovik
