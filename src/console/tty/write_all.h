#pragma once
// The one write loop of the program's output: standard output and the
// terminal; and the wait on a descriptor that someone left non-blocking,
// which the reader of redirected input shares.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnovik {

// Writes all of the bytes to fd, going on after a signal and waiting while
// a non-blocking descriptor is full. False once a write fails: the reader
// or the terminal has gone. Only write and poll: a signal handler may use it.
bool WriteAll(int fd, const char* data, std::size_t size);

inline bool WriteAll(int fd, std::string_view bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

// After EAGAIN from a descriptor left non-blocking: waits until it is ready
// for `events` (POLLIN, POLLOUT), or has hung up. Only poll.
void WaitUntilReady(int fd, short events);

// Output held back to go out in few large writes. Hold answers true once so
// much has come together that it should go now, whatever the writer's
// rhythm (a listing of the most digits is some 170 KB, a screen redrawn
// some 20 KB).
class HeldOutput {
 public:
  bool Hold(std::string_view bytes) {
    bytes_ += bytes;
    return bytes_.size() >= kMost;
  }
  // All of it to fd, or false once a write fails (errno says why); held no
  // longer either way.
  bool WriteTo(int fd);
  void Drop() { bytes_.clear(); }
  bool Empty() const { return bytes_.empty(); }

 private:
  static constexpr std::size_t kMost = 64 * 1024;
  std::string bytes_;
};

}  // namespace tarnovik
