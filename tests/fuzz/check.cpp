/*
 * Keeps the name and the bytes of the input being run in two file-wide variables, so that a
 * failing check can print them to standard error before it aborts.
 */
#include "fuzz/check.h"

#include <cstdio>
#include <cstdlib>

#include "support/escaped.h"

namespace tarnovik::fuzz {
namespace {
// A view, not a copy: the caller's bytes must outlive the checks on them.
std::string_view current;
std::string currentName;
}  // namespace

void SetCurrentName(std::string name) { currentName = std::move(name); }

void SetCurrentInput(const std::uint8_t* data, std::size_t size) {
  current = {reinterpret_cast<const char*>(data), size};
}

void Fail(const std::string& what) {
  if (!currentName.empty()) std::fprintf(stderr, "%s:\n", currentName.c_str());
  std::fprintf(stderr, "fuzz check failed: %s\ninput (%zu bytes): \"%s\"\n", what.c_str(),
               current.size(), testing::Escaped(current).c_str());
  std::abort();
}

}  // namespace tarnovik::fuzz
