#pragma once
// A terminal emulator inside the test (libvterm): bytes a program writes go
// in, and the test reads back cells, colours, the cursor and the bells.

#include <cstdint>
#include <string>
#include <string_view>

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

 private:
  static int OnSetTermProp(int prop, const void* value, void* user);
  static int OnBell(void* user);

  VTerm* vterm_;
  VTermScreen* screen_;
  int rows_, columns_;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  int bells_ = 0;
};

}  // namespace tarnovik::testing
