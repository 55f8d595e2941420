#pragma once
// The entry line and its editing, without a screen: one function per editing
// action, and ApplyKey to map a keystroke onto them. EditLine shows the line
// as it changes.

#include <cstdint>
#include <string>

#include "console/model/key.h"

namespace tarnovik {

inline constexpr int MaxEntryLength = 255;

struct EntryLine {
  std::string text;     // code page 437, at most MaxEntryLength characters
  int cursor = 0;       // 0 to the length of text
  bool insert = false;  // insert mode; overwrite mode otherwise
};

// Each returns false when it refuses (the line would grow past its limit);
// the line is then unchanged.
bool PlaceCharacter(EntryLine& line, std::uint8_t character);
bool PlaceTab(EntryLine& line);  // blanks up to the next multiple of 8
bool MoveRight(EntryLine& line);  // at the end it appends a blank

void DeleteLeft(EntryLine& line);   // Backspace
void DeleteUnder(EntryLine& line);  // Del
void EraseToEnd(EntryLine& line);   // Ctrl+End
void EraseLine(EntryLine& line);    // Esc
void ToggleInsert(EntryLine& line);
void MoveLeft(EntryLine& line);
void MoveHome(EntryLine& line);
void MoveEnd(EntryLine& line);
void MoveWordLeft(EntryLine& line);
void MoveWordRight(EntryLine& line);

enum class EditEnd : std::uint8_t { None, Enter, Interrupt };

struct EditStep {
  EditEnd end = EditEnd::None;
  bool bell = false;
};

EditStep ApplyKey(EntryLine& line, Key key);

}  // namespace tarnovik
