#pragma once
// The one write loop of the program's output: standard output and the
// terminal.

#include <cstddef>
#include <string_view>

namespace tarnovik {

// Writes all of the bytes to fd, going on after a signal and waiting while
// a non-blocking descriptor is full. False once a write fails: the reader
// or the terminal has gone. Only write and poll: a signal handler may use it.
bool WriteAll(int fd, const char* data, std::size_t size);

inline bool WriteAll(int fd, std::string_view bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

}  // namespace tarnovik
