#pragma once
// The expected texts as the screen model holds them, in code page 437. The
// table here is the tests' own, for the few letters the texts use, so that a
// wrong table in the program fails a test instead of agreeing with it.

#include <string>
#include <string_view>

namespace tarnovik::testing {

// utf8 with ä ö ü Ä Ö Ü ß as their code page 437 bytes; any other non-ASCII
// character is a mistake in the test and fails it.
std::string Cp437(std::string_view utf8);

}  // namespace tarnovik::testing
