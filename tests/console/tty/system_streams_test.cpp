// Standard input read through the terminal's wait: the wait is used only
// where standard input can be read, as one open for writing only never
// becomes readable though its read fails at once. Each case runs in a child
// of its own, standard input replaced there, ended by SIGALRM should the
// read hang.

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "console/tty/system_console.h"

namespace tarnovik {
namespace {

int waits = 0;

int CountedWait(int fd) {
  ++waits;
  pollfd readable{fd, POLLIN, 0};
  return ::poll(&readable, 1, -1);
}

// Standard input the pipe's read end (holding "x") or its write end (the
// read end kept open, so that the pipe never reports an error); exits 0 if
// the byte read and the waits are as expected.
[[noreturn]] void ReadFromPipeEnd(bool writeEnd) {
  int ends[2];
  if (::pipe(ends) != 0 || ::write(ends[1], "x", 1) != 1 || ::dup2(ends[writeEnd ? 1 : 0], STDIN_FILENO) < 0)
    std::_Exit(2);
  ::alarm(5);
  SystemStreams streams(false, nullptr, CountedWait);
  const std::optional<std::uint8_t> byte = streams.ReadStdinByte();
  if (writeEnd) std::_Exit(!byte && waits == 0 ? 0 : 1);
  std::_Exit(byte == 'x' && waits == 1 ? 0 : 1);
}

TEST(SystemStreamsDeathTest, StandardInputIsWaitedForOnlyWhereItCanBeRead) {
  EXPECT_EXIT(ReadFromPipeEnd(false), ::testing::ExitedWithCode(0), "") << "the read end";
  EXPECT_EXIT(ReadFromPipeEnd(true), ::testing::ExitedWithCode(0), "") << "the write end";
}

}  // namespace
}  // namespace tarnovik
