#pragma once
// Readable screen values in test failures.

#include <ostream>
#include <string>

#include "console/model/screen.h"

namespace tarnovik {

inline void PrintTo(const ScreenPosition& position, std::ostream* os) {
  *os << "row " << position.row << ", column " << position.column;
}

// A row's expected text: the given characters, then blanks to column 80.
inline std::string Padded(std::string text) {
  text.resize(Screen::kColumns, ' ');
  return text;
}

}  // namespace tarnovik
