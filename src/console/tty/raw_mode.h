#pragma once
// The terminal settings the program runs with: the operating system's break
// handling switched off (Ctrl+C arrives as 03, Ctrl+\ as 1C, Ctrl+Z as 1A),
// no echo, no line buffering, Enter as 0D, a BREAK read as FF 00 00. Output
// processing stays as the user has it.

#include <termios.h>

namespace tarnovik {

termios RawTermios(const termios& saved);

}  // namespace tarnovik
