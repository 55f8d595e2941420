#pragma once
// Checks on a libvterm screen that the pseudo-terminal tests share.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/pty/vterm_screen.h"

namespace tarnovik::testing {

inline std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The row's text without its trailing blanks.
inline std::string Trimmed(const VtermScreen& screen, int row) { return WithoutTrailingBlanks(screen.RowText(row)); }

// hh:mm:ss
inline bool IsTimeStamp(const std::string& text) {
  if (text.size() != 8) return false;
  for (std::size_t i = 0; i < 8; ++i)
    if (i % 3 == 2 ? text[i] != ':' : (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

// Every cell of the first `rows` rows and `columns` columns light green on
// red, as the PC screen shows them; the first cell that is not is reported.
inline void ExpectRed(const VtermScreen& screen, int rows, int columns) {
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= columns; ++column) {
      const VtermCell cell = screen.Cell(row, column);
      if (cell.background != 1 || cell.foreground != 10) {
        ADD_FAILURE() << "cell " << row << "," << column << " is " << cell.foreground << " on " << cell.background;
        return;
      }
    }
}

}  // namespace tarnovik::testing
