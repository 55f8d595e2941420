#include "console/tty/raw_mode.h"

#include <gtest/gtest.h>

namespace tarnovik {
namespace {

// A cooked terminal as a shell leaves it (stty sane).
termios Cooked() {
  termios t{};
  t.c_iflag = BRKINT | ICRNL | IXON | IMAXBEL | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS7 | CREAD | PARENB | HUPCL;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1C;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 5;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

TEST(RawModeTest, BreakHandlingEchoAndLinesOffOutputAsItWas) {
  const termios cooked = Cooked();
  const termios raw = RawTermios(cooked);
  for (tcflag_t flag : {ICANON, ECHO, ECHONL, ISIG, IEXTEN}) EXPECT_EQ(raw.c_lflag & flag, 0u) << flag;
  for (tcflag_t flag : {IXON, IXOFF, ICRNL, INLCR, IGNCR, ISTRIP, INPCK, IGNBRK, BRKINT})
    EXPECT_EQ(raw.c_iflag & flag, 0u) << flag;
  EXPECT_NE(raw.c_iflag & PARMRK, 0u);  // a BREAK reads as FF 00 00
  EXPECT_NE(raw.c_iflag & IUTF8, 0u);
  EXPECT_EQ(raw.c_oflag, cooked.c_oflag);  // line ends still go out as CR LF
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(raw.c_cc[VQUIT], 0x1C);  // still there for the key decoder to compare with
  EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&cooked));
}

}  // namespace
}  // namespace tarnovik
