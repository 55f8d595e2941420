#pragma once
// A terminal emulator inside the test (libvterm): bytes a program writes go
// in, and the test reads back cells, colours, the cursor, the bells and the
// scrollback: the lines scrolled off the top of a scroll area that starts
// at the first row and spans all columns, as libvterm hands them on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace tarnovik::testing {

struct VtermCell {
  char32_t character = 0;  // 0 for a cell never written or erased
  int foreground = -1;     // palette index; -1 the default colour
  int background = -1;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Row and column from 1.
  VtermCell Cell(int row, int column) const;
  // The row's characters as UTF-8, erased cells as blanks, trailing blanks kept.
  std::string RowText(int row) const;
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  int Bells() const { return bells_; }

  // The scrollback, oldest line first; each line as many cells as the
  // terminal had columns when it was pushed.
  int ScrollbackLines() const { return static_cast<int>(scrollback_.size()); }
  const std::vector<VtermCell>& ScrollbackCells(int line) const { return scrollback_.at(static_cast<std::size_t>(line)); }
  // The line's characters as UTF-8, erased cells as blanks, trailing blanks kept.
  std::string ScrollbackText(int line) const;

 private:
  static int OnSetTermProp(int prop, const void* value, void* user);
  static int OnBell(void* user);
  static int OnPushLine(int columns, const void* cells, void* user);

  VTerm* vterm_;
  VTermScreen* screen_;
  int rows_, columns_;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  int bells_ = 0;
  std::vector<std::vector<VtermCell>> scrollback_;
};

}  // namespace tarnovik::testing
