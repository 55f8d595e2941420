#include "console/tty/raw_mode.h"

namespace tarnovik {

termios RawTermios(const termios& saved) {
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  // BRKINT would raise SIGINT on a BREAK whatever ISIG says; with it off and
  // PARMRK on, a BREAK is read as FF 00 00.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | IGNBRK | BRKINT);
  raw.c_iflag |= PARMRK;
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace tarnovik
