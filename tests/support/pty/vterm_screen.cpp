/*
 * Wraps libvterm, so that bytes given to Feed become a screen that tests can query. Cells and the
 * cursor are read from libvterm when asked for, while cursor visibility and shape, bells and
 * scrollback exist here only because callbacks record them while input is processed. Positions are
 * converted between the callers' count from 1 and libvterm's from 0.
 */
#include "support/pty/vterm_screen.h"

#include <vterm.h>

#include "console/model/text/utf8.h"

namespace tarnovik::testing {
namespace {

// Keeps just the first code point of a cell, so combining marks are dropped. The default colour
// gives -1 and a palette colour its index; a direct RGB colour gives -2, so it can't pass for
// either.
VtermCell FromScreenCell(const VTermScreenCell& cell) {
  VtermCell result;
  result.character = cell.chars[0];
  auto index = [](const VTermColor& colour, bool isDefault) {
    if (isDefault) return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? static_cast<int>(colour.indexed.idx) : -2;
  };
  result.foreground = index(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  result.background = index(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  return result;
}

std::string TextOf(const std::vector<VtermCell>& cells) {
  std::string text;
  for (const VtermCell& cell : cells) text += EncodeUtf8(cell.character == 0 ? U' ' : cell.character);
  return text;
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm keeps the pointer to this table and doesn't copy it, so it has to outlive the
  // constructor. One static table serves every screen, since the object itself travels as the user
  // pointer.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      return OnSetTermProp(static_cast<int>(prop), value, user);
    };
    c.bell = [](void* user) { return OnBell(user); };
    c.sb_pushline = [](int columns, const VTermScreenCell* cells, void* user) {
      return OnPushLine(columns, cells, user);
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
  // The shape libvterm starts with, for comparison after a run.
  cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
}

VtermScreen::~VtermScreen() { vterm_free(vterm_); }

int VtermScreen::OnSetTermProp(int prop, const void* value, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  const auto* v = static_cast<const VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = v->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = v->number;
  return 1;
}

int VtermScreen::OnBell(void* user) {
  ++static_cast<VtermScreen*>(user)->bells_;
  return 1;
}

// The cells belong to libvterm and are good only during the call, hence the copy. The width comes
// from the argument, so lines pushed before and after a Resize may differ in length.
int VtermScreen::OnPushLine(int columns, const void* cells, void* user) {
  const auto* pushed = static_cast<const VTermScreenCell*>(cells);
  std::vector<VtermCell> line;
  line.reserve(static_cast<std::size_t>(columns));
  for (int column = 0; column < columns; ++column) line.push_back(FromScreenCell(pushed[column]));
  static_cast<VtermScreen*>(user)->scrollback_.push_back(std::move(line));
  return 1;
}

std::string VtermScreen::ScrollbackText(int line) const { return TextOf(ScrollbackCells(line)); }

// A sequence or UTF-8 character may be split between calls, as libvterm keeps its parser's state.
void VtermScreen::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void VtermScreen::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
}

VtermCell VtermScreen::Cell(int row, int column) const {
  // Zeroed first, so a position outside the screen, which libvterm refuses, reads as character 0.
  VTermScreenCell cell{};
  // Cell(25, 80) reads libvterm's row 24, column 79.
  VTermPos pos{row - 1, column - 1};
  vterm_screen_get_cell(screen_, pos, &cell);
  return FromScreenCell(cell);
}

std::string VtermScreen::RowText(int row) const {
  std::vector<VtermCell> cells;
  for (int column = 1; column <= columns_; ++column) cells.push_back(Cell(row, column));
  return TextOf(cells);
}

int VtermScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

int VtermScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

}  // namespace tarnovik::testing
