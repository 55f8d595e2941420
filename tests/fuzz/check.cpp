/*
 * Keeps the current input and an optional name as file-level state, so that Fail can print both to
 * stderr before it aborts. The input is held as a view, not a copy, so the caller's bytes must
 * stay alive for the whole run.
 */
#include "fuzz/check.h"

#include <cstdio>
#include <cstdlib>

namespace tarnovik::fuzz {
namespace {
std::string_view current;
std::string currentName;
}  // namespace

void SetCurrentName(std::string name) { currentName = std::move(name); }

void SetCurrentInput(const std::uint8_t* data, std::size_t size) {
  current = {reinterpret_cast<const char*>(data), size};
}

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // A quote becomes \x22 and a backslash \x5C, so an input cannot end or blur the quoted text in
    // a report.
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void Fail(const std::string& what) {
  if (!currentName.empty()) std::fprintf(stderr, "%s:\n", currentName.c_str());
  std::fprintf(stderr, "fuzz check failed: %s\ninput (%zu bytes): \"%s\"\n", what.c_str(),
               current.size(), Escaped(current).c_str());
  std::abort();
}

}  // namespace tarnovik::fuzz
