#include "console/tty/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tarnovik {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) errno = EIO;  // nothing taken and no error given
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitUntilReady(fd, POLLOUT);
      continue;
    }
    return false;
  }
  return true;
}

void WaitUntilReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  ::poll(&ready, 1, -1);
}

bool HeldOutput::Hold(int fd, std::string_view bytes) {
  if (size_ + bytes.size() > kCapacity && !WriteTo(fd)) return false;
  if (bytes.size() > kCapacity) return WriteAll(fd, bytes);
  std::memcpy(bytes_.get() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
  return true;
}

bool HeldOutput::WriteTo(int fd) {
  const bool written = WriteAll(fd, bytes_.get(), size_);
  const int error = errno;  // why, for the caller
  size_ = 0;
  errno = error;
  return written;
}

}  // namespace tarnovik
