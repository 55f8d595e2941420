#include "console/tty/write_all.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace tarnovik {

namespace {

// Milliseconds since `start`, on the monotonic clock. Async-signal-safe.
long Since(const timespec& start) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
}

// The write loop of both: -1 for no bound on the wait for room.
bool WriteLoop(int fd, const char* data, std::size_t size, int ms) {
  timespec start{};
  if (ms >= 0) ::clock_gettime(CLOCK_MONOTONIC, &start);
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
      const long left = ms < 0 ? -1 : ms - Since(start);
      if (ms >= 0 && left <= 0) return false;
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, static_cast<int>(left));
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const char* data, std::size_t size) { return WriteLoop(fd, data, size, -1); }

bool WriteWithin(int fd, const char* data, std::size_t size, int ms) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const bool written = WriteLoop(fd, data, size, ms);
  const int error = errno;
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
  errno = error;
  return written;
}

void WaitUntilReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  ::poll(&ready, 1, -1);
}

bool HeldOutput::Hold(int fd, std::string_view bytes) {
  if (bytes.empty()) return true;  // an empty view's data may be null, which memcpy may not take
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
