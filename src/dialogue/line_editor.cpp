/*
 * Turns one keystroke at a time into a change of the entry line's text, cursor and mode, and tells
 * the caller whether to ring the bell or end the entry. ApplyKey deals with character keys and
 * hands extended ones to ApplyExtended. Whatever can lengthen the text goes through Place, which
 * checks the length limit before changing anything. The cursor stays between 0 and the text's
 * length, and the indexing relies on that.
 */
#include "dialogue/line_editor.h"

#include <algorithm>

namespace tarnovik {
namespace {

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int Length(const EntryLine& line) { return static_cast<int>(line.text.size()); }

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// Places count copies of a character at the cursor, whole or not at all.
bool Place(EntryLine& line, std::uint8_t character, int count) {
  // Overwriting grows the line only by what reaches past its end: with 10 characters and the
  // cursor at 8, placing 5 gives 13, while inserting them gives 15.
  const int grown = line.insert ? Length(line) + count
                                : std::max(Length(line), line.cursor + count);
  if (grown > MaxEntryLength) return false;
  const char c = static_cast<char>(character);
  if (line.insert) {
    line.text.insert(At(line.cursor), At(count), c);
  } else {
    line.text.resize(At(std::max(Length(line), line.cursor + count)), ' ');
    line.text.replace(At(line.cursor), At(count), At(count), c);
  }
  line.cursor += count;
  return true;
}

// Tells function keys, which are swallowed silently, from the other unhandled extended keys, which
// ring the bell.
bool IsFunctionKey(std::uint8_t scan) {
  return (scan >= Scan::kF1 && scan <= Scan::kF1 + 9) ||
         (scan >= Scan::kShiftF1 && scan <= Scan::kAltF1 + 9) ||
         (scan >= Scan::kF11 && scan <= Scan::kAltF12);
}

EditStep Bell() { return {EditEnd::None, true}; }
EditStep BellUnless(bool done) { return {EditEnd::None, !done}; }

EditStep ApplyExtended(EntryLine& line, std::uint8_t scan) {
  switch (scan) {
    case Scan::kLeft: MoveLeft(line); return {};
    case Scan::kRight: return BellUnless(MoveRight(line));
    case Scan::kHome: MoveHome(line); return {};
    case Scan::kEnd: MoveEnd(line); return {};
    case Scan::kCtrlLeft: MoveWordLeft(line); return {};
    case Scan::kCtrlRight: MoveWordRight(line); return {};
    case Scan::kCtrlEnd: EraseToEnd(line); return {};
    case Scan::kInsert: ToggleInsert(line); return {};
    case Scan::kDelete: DeleteUnder(line); return {};
    default: return IsFunctionKey(scan) ? EditStep{} : Bell();
  }
}

}  // namespace

bool PlaceCharacter(EntryLine& line, std::uint8_t character) { return Place(line, character, 1); }

// The count runs from 1 to 8: 3 blanks from cursor 5, a full 8 from cursor 8. In overwrite mode
// they replace the characters they pass over.
bool PlaceTab(EntryLine& line) { return Place(line, ' ', 8 - line.cursor % 8); }

bool MoveRight(EntryLine& line) {
  line.insert = false;
  if (line.cursor < Length(line)) {
    ++line.cursor;
    return true;
  }
  return Place(line, ' ', 1);
}

void DeleteLeft(EntryLine& line) {
  if (line.cursor > 0) {
    --line.cursor;
    line.text.erase(At(line.cursor), 1);
  } else if (!line.text.empty()) {
    // With the cursor already at the start, the first character goes instead and the cursor stays
    // at 0.
    line.text.erase(0, 1);
  }
}

void DeleteUnder(EntryLine& line) {
  if (line.cursor < Length(line)) line.text.erase(At(line.cursor), 1);
}

void EraseToEnd(EntryLine& line) {
  line.text.resize(At(line.cursor));
  line.insert = false;
}

void EraseLine(EntryLine& line) {
  line.text.clear();
  line.cursor = 0;
  line.insert = false;
}

void ToggleInsert(EntryLine& line) { line.insert = !line.insert; }

void MoveLeft(EntryLine& line) {
  if (line.cursor > 0) --line.cursor;
  line.insert = false;
}

void MoveHome(EntryLine& line) {
  line.cursor = 0;
  line.insert = false;
}

void MoveEnd(EntryLine& line) {
  line.cursor = Length(line);
  line.insert = false;
}

void MoveWordLeft(EntryLine& line) {
  // Passes the gap before the cursor, then the word before that: in "12 34" the cursor goes from 5
  // to 3, then from 3 to 0.
  int c = line.cursor;
  while (c > 0 && !IsWordCharacter(line.text[At(c - 1)])) --c;
  while (c > 0 && IsWordCharacter(line.text[At(c - 1)])) --c;
  line.cursor = c;
  line.insert = false;
}

void MoveWordRight(EntryLine& line) {
  // Here the word comes first and the gap second, so 0 leads to 3 in "12 34"; without a further
  // word the cursor stops at the end.
  int c = line.cursor;
  while (c < Length(line) && IsWordCharacter(line.text[At(c)])) ++c;
  while (c < Length(line) && !IsWordCharacter(line.text[At(c)])) ++c;
  line.cursor = c;
  line.insert = false;
}

EditStep ApplyKey(EntryLine& line, Key key) {
  switch (key.kind) {
    case Key::Kind::Break: return {EditEnd::Interrupt, false};
    case Key::Kind::Extended: return ApplyExtended(line, key.code);
    case Key::Kind::Char: break;
  }
  switch (key.code) {
    case KeyChar::kEnter: line.insert = false; return {EditEnd::Enter, false};
    case KeyChar::kCtrlC: return {EditEnd::Interrupt, false};
    case KeyChar::kBackspace: DeleteLeft(line); return {};
    case KeyChar::kTab: return BellUnless(PlaceTab(line));
    case KeyChar::kEsc: EraseLine(line); return {};
    default: break;
  }
  // Control codes not handled above are refused; codes from 0x20 up, those beyond ASCII included,
  // enter the line unchanged.
  if (key.code < 0x20) return Bell();
  return BellUnless(PlaceCharacter(line, key.code));
}

}  // namespace tarnovik
