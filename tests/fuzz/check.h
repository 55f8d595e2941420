#pragma once
// What a fuzz target does when a check fails: it says what went wrong, shows
// the input, and aborts, which is how libFuzzer and the corpus replay both
// notice a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// On the checking code itself: its comparisons are no coverage worth
// steering the fuzzer by, and tracing them would slow every run.
#if defined(__clang__)
#define TARNOVIK_NOT_COVERED __attribute__((no_sanitize("coverage")))
#else
#define TARNOVIK_NOT_COVERED
#endif

namespace tarnovik::fuzz {

// The input being run, so that a failure can show it.
void SetCurrentInput(const std::uint8_t* data, std::size_t size);

// Where the input came from (a corpus file), for the same reason.
void SetCurrentName(std::string name);

[[noreturn]] void Fail(const std::string& what);

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

}  // namespace tarnovik::fuzz
