#pragma once
// Every escape sequence written to the terminal, in one place:
//   CSI 0;fg;bg m   colours (light green on red is CSI 0;92;41 m); the 0
//                   first, so nothing else (bold, reverse) carries over
//   CSI 0 m         the terminal's own colours: at the start, for each
//                   row scrolled on a terminal wider than 80 columns (the row
//                   coming in takes the colours set), and before leaving
//   LF              at the start, as many as the terminal has rows less
//                   one: what it showed goes up into its scrollback, from
//                   wherever the cursor stood, and no blank line with it
//   CSI K, CSI J    erase right of column 80 and below row 25, in the
//                   terminal's own colours (never the whole screen: some
//                   terminals lose the lines, others push them into the
//                   scrollback once more)
//   CSI 1;n r       scroll area rows 1 to 25, or to the last row of a
//                   smaller terminal (DECSTBM; homes the cursor)
//   CSI r           the whole screen scrolls again, when leaving
//   CSI row;col H   position (CUP); the model decides where text goes
//   CR ESC D        (IND) at the bottom of the scroll area: a row goes off
//                   the top into the scrollback, as by a line feed, which
//                   the terminal driver would write out on its own (ONLCR)
//   CSI ?25l / h    hide / show the cursor
//   CSI 4 SP q      underline cursor (DECSCUSR), overwrite mode
//   CSI 2 SP q      block cursor, insert mode (no terminal has a half block)
//   CSI 0 SP q      the user's own cursor shape, when leaving
//   CSI ?2c ?4c ?0c the Linux console's underline, lower half and default
//   CSI ?1036s h r  xterm: save, set and restore "meta sends escape", so
//                   that Alt+key comes as ESC key
//   CAN             ends a sequence cut off by a signal, before leaving
//   BEL             the bell
// Never the alternate screen and never a reset (RIS): what the program
// leaves on the screen stays there.
//
// The functions here format into a caller's buffer and touch nothing else,
// so a signal handler can use them.

#include <cstddef>

namespace tarnovik::escape {

inline constexpr char kBell[] = "\a";
inline constexpr char kHideCursor[] = "\x1b[?25l";
inline constexpr char kShowCursor[] = "\x1b[?25h";
inline constexpr char kDefaultColours[] = "\x1b[0m";
inline constexpr char kEraseRight[] = "\x1b[K";
inline constexpr char kEraseBelow[] = "\x1b[J";
inline constexpr char kIndex[] = "\x1b" "D";  // (a hex escape would take the D)
inline constexpr char kWholeScreenScrolls[] = "\x1b[r";
inline constexpr char kUnderlineCursor[] = "\x1b[4 q";
inline constexpr char kBlockCursor[] = "\x1b[2 q";
inline constexpr char kDefaultCursor[] = "\x1b[0 q";
inline constexpr char kLinuxUnderlineCursor[] = "\x1b[?2c";
inline constexpr char kLinuxHalfCursor[] = "\x1b[?4c";
inline constexpr char kLinuxDefaultCursor[] = "\x1b[?0c";
inline constexpr char kSaveMetaSendsEscape[] = "\x1b[?1036s";
inline constexpr char kSetMetaSendsEscape[] = "\x1b[?1036h";
inline constexpr char kRestoreMetaSendsEscape[] = "\x1b[?1036r";
inline constexpr char kCancel[] = "\x18";

// A small writer into a fixed buffer; what does not fit is dropped.
class Buffer {
 public:
  Buffer(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}
  void Append(const char* text) {
    while (*text) Put(*text++);
  }
  void Number(int value) {
    char digits[12];
    int n = 0;
    if (value < 0) value = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (n > 0) Put(digits[--n]);
  }
  void Put(char c) {
    if (size_ < capacity_) data_[size_++] = c;
  }
  std::size_t Size() const { return size_; }

 private:
  char* data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// SGR: the terminal's colour codes (30-37 or 90-97, 40-47), after a reset.
inline void Colours(Buffer& out, int foregroundCode, int backgroundCode) {
  out.Append("\x1b[0;");
  out.Number(foregroundCode);
  out.Put(';');
  out.Number(backgroundCode);
  out.Put('m');
}

// DECSTBM rows 1 to `lastRow`.
inline void ScrollArea(Buffer& out, int lastRow) {
  out.Append("\x1b[1;");
  out.Number(lastRow);
  out.Put('r');
}

inline void CursorTo(Buffer& out, int row, int column) {
  out.Append("\x1b[");
  out.Number(row);
  out.Put(';');
  out.Number(column);
  out.Put('H');
}

}  // namespace tarnovik::escape
