#pragma once
// The one write loop of the program's output: standard output and the
// terminal; and the wait on a descriptor that someone left non-blocking,
// which the reader of redirected input shares.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace tarnovik {

// Writes all of the bytes to fd, going on after a signal and waiting while
// a non-blocking descriptor is full. False once a write fails: the reader
// or the terminal has gone. Only write and poll: a signal handler may use it.
bool WriteAll(int fd, const char* data, std::size_t size);

inline bool WriteAll(int fd, std::string_view bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

// As much of the bytes as fd takes within `ms` milliseconds, fd made
// non-blocking meanwhile (a terminal's is shared with the shell, so its
// flags come back after): for what must not wait on a terminal nobody
// reads. False when not all went. Async-signal-safe: fcntl, write, poll and
// clock_gettime only.
bool WriteWithin(int fd, const char* data, std::size_t size, int ms);

// After EAGAIN from a descriptor left non-blocking: waits until it is ready
// for `events` (POLLIN, POLLOUT), or has hung up. Only poll.
void WaitUntilReady(int fd, short events);

// Output held back to go out in few large writes, in a buffer had once, at
// the start: holding and writing allocate nothing, so that output (a
// failure report when memory has run out) never fails for want of memory.
// Bytes go out once the next ones would not fit, whatever the writer's
// rhythm (a listing of the most digits is some 170 KB, a screen redrawn some
// 20 KB); bytes larger than the whole buffer go out directly.
class HeldOutput {
 public:
  static constexpr std::size_t kCapacity = 64 * 1024;

  HeldOutput() : bytes_(new char[kCapacity]) {}

  // Holds the bytes for fd, writing out first what is held when they would
  // not fit beside it. False once a write fails (errno says why).
  bool Hold(int fd, std::string_view bytes);
  // All of it to fd, or false once a write fails (errno says why); held no
  // longer either way.
  bool WriteTo(int fd);
  void Drop() { size_ = 0; }
  bool Empty() const { return size_ == 0; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace tarnovik
