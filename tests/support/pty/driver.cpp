/*
 * Keeps the master side of a pseudo-terminal and feeds what it reads both to a raw transcript and
 * to an emulated screen. The waits test that screen and call Pump between tests, until a condition
 * holds or a time has passed. Helpers at the end drain a pipe and compare or describe terminal
 * settings.
 */
#include "support/pty/driver.h"

#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace tarnovik::testing {

using Clock = std::chrono::steady_clock;

PtyDriver::~PtyDriver() {
  if (master_ >= 0) ::close(master_);
}

// The caller owns the returned slave descriptor. The master stays here, close-on-exec, and before_
// records the settings as openpty left them.
int PtyDriver::OpenTerminal(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::tcgetattr(slave, &before_);
  return slave;
}

void PtyDriver::ReadTerminal() {
  char bytes[4096];
  const ssize_t n = ::read(master_, bytes, sizeof bytes);
  // End of file or a failed read changes nothing; on Linux the read fails with EIO once no slave
  // is open.
  if (n > 0) {
    output_.append(bytes, static_cast<std::size_t>(n));
    screen_->Feed({bytes, static_cast<std::size_t>(n)});
    lastOutput_ = Clock::now();
  }
}

bool PtyDriver::WaitFor(const std::function<bool(const VtermScreen&)>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // timeout.
  while (!done(*screen_)) {
    if (Clock::now() >= deadline) return false;
    Pump(20);
  }
  return true;
}

bool PtyDriver::WaitForRow(int row, std::string_view begins, std::chrono::milliseconds timeout) {
  // A row shorter than begins does not match.
  return WaitFor([&](const VtermScreen& s) { return s.RowText(row).compare(0, begins.size(), begins) == 0; },
                 timeout);
}

void PtyDriver::Settle(std::chrono::milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) Pump(10);
}

void PtyDriver::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The emulator must agree with the terminal's size, because TIOCSWINSZ raises SIGWINCH and
  // programs redraw for the new size.
  screen_->Resize(rows, columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyDriver::CloseMaster() {
  ::close(master_);
  // Keeps the destructor from closing the descriptor a second time.
  master_ = -1;
}

termios PtyDriver::Settings() const {
  // On Linux, tcgetattr on the master reports the slave's settings.
  termios now{};
  ::tcgetattr(master_, &now);
  return now;
}

void ReadPipe(int& fd, std::string& into) {
  char bytes[4096];
  const ssize_t n = ::read(fd, bytes, sizeof bytes);
  if (n > 0) {
    into.append(bytes, static_cast<std::size_t>(n));
  } else {
    ::close(fd);
    // The caller's own descriptor becomes -1 on end of file or error, which tells it to stop
    // reading.
    fd = -1;
  }
}

std::string DescribeSettings(const termios& t) {
  char text[128];
  std::snprintf(text, sizeof text, "iflag %o oflag %o cflag %o lflag %o", static_cast<unsigned>(t.c_iflag),
                static_cast<unsigned>(t.c_oflag), static_cast<unsigned>(t.c_cflag), static_cast<unsigned>(t.c_lflag));
  std::string result = text;
  result += " cc";
  for (int i = 0; i < NCCS; ++i) result += " " + std::to_string(t.c_cc[i]);
  return result;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace tarnovik::testing
