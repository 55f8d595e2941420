// The write loop's bounded form and the held output: bytes in order, held
// until the next would not fit, an empty piece held as nothing (its view's
// data may be null), and a descriptor's flags as they were after a wait for
// room that ran out.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "console/tty/write_all.h"

namespace tarnovik {
namespace {

// What was written to a file in memory so far.
std::string Written(int fd) {
  std::string bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

class HeldOutputTest : public ::testing::Test {
 protected:
  HeldOutputTest() : fd_(::memfd_create("held-output", MFD_CLOEXEC)) {}
  ~HeldOutputTest() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void SetUp() override { ASSERT_GE(fd_, 0) << "memfd_create: " << std::strerror(errno); }

  const int fd_;
  HeldOutput held_;
};

TEST_F(HeldOutputTest, PiecesAreHeldUntilWrittenAndAnEmptyOneIsNothing) {
  EXPECT_TRUE(held_.Hold(fd_, "abc"));
  EXPECT_TRUE(held_.Hold(fd_, std::string_view{}));  // data() is null
  EXPECT_TRUE(held_.Hold(fd_, ""));
  EXPECT_TRUE(held_.Hold(fd_, "def"));
  EXPECT_EQ(Written(fd_), "");
  EXPECT_FALSE(held_.Empty());
  EXPECT_TRUE(held_.WriteTo(fd_));
  EXPECT_TRUE(held_.Empty());
  EXPECT_EQ(Written(fd_), "abcdef");
}

// What is held goes out first once a piece would not fit beside it; a piece
// larger than the whole buffer goes out directly, after it. Nothing is lost
// or repeated, and the order stays.
TEST_F(HeldOutputTest, WhatWouldNotFitGoesOutInOrder) {
  const std::string nearlyFull(HeldOutput::kCapacity - 1, 'a');
  const std::string two = "bc";
  const std::string tooLarge(HeldOutput::kCapacity + 1, 'd');
  EXPECT_TRUE(held_.Hold(fd_, nearlyFull));
  EXPECT_EQ(Written(fd_), "");
  EXPECT_TRUE(held_.Hold(fd_, two));
  EXPECT_EQ(Written(fd_), nearlyFull);
  EXPECT_TRUE(held_.Hold(fd_, tooLarge));
  EXPECT_EQ(Written(fd_), nearlyFull + two + tooLarge);
  EXPECT_TRUE(held_.Empty());
  const std::string exactlyFull(HeldOutput::kCapacity, 'e');
  EXPECT_TRUE(held_.Hold(fd_, exactlyFull));
  EXPECT_EQ(Written(fd_).size(), nearlyFull.size() + two.size() + tooLarge.size());
  EXPECT_TRUE(held_.WriteTo(fd_));
  EXPECT_EQ(Written(fd_), nearlyFull + two + tooLarge + exactlyFull);
}

TEST_F(HeldOutputTest, AFailedWriteSaysWhyAndHoldsNothingMore) {
  EXPECT_TRUE(held_.Hold(fd_, "abc"));
  errno = 0;
  EXPECT_FALSE(held_.WriteTo(-1));
  EXPECT_EQ(errno, EBADF);
  EXPECT_TRUE(held_.Empty());
  EXPECT_TRUE(held_.WriteTo(fd_));
  EXPECT_EQ(Written(fd_), "");
}

// A pipe that nobody reads, filled: the bounded write gives up, and the
// descriptor, blocking before, is blocking again after.
TEST(WriteWithinTest, GivesUpOnAFullPipeAndLeavesItsFlagsAsTheyWere) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string chunk(4096, 'x');
  while (::write(ends[1], chunk.data(), chunk.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  const int blocking = ::fcntl(ends[1], F_GETFL) & ~O_NONBLOCK;
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, blocking), 0);
  EXPECT_FALSE(WriteWithin(ends[1], "y", 1, 20));
  EXPECT_EQ(::fcntl(ends[1], F_GETFL), blocking);
  // With room again (the reader takes a piece), what fits goes.
  char buffer[8192];
  ASSERT_GT(::read(ends[0], buffer, sizeof buffer), 0);
  EXPECT_TRUE(WriteWithin(ends[1], "yz", 2, 20));
  EXPECT_EQ(::fcntl(ends[1], F_GETFL), blocking);
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace tarnovik
