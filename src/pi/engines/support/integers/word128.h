#pragma once
// 128-bit words for the values that outgrow 64 bits but stay far below a big
// integer: the last terms of the Euler loop and the fixed-point corrections.

#include <gmpxx.h>

#include <cstdint>

namespace tarnovik::engine {

__extension__ typedef unsigned __int128 Word128;
__extension__ typedef __int128 SignedWord128;

// floor(x / d) in two word divisions: the high word first, then the
// remainder with the low word, whose quotient fits one word.
inline Word128 DivideByWord(Word128 x, std::uint64_t d) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  const auto low = static_cast<std::uint64_t>(x);
  const std::uint64_t q1 = high / d;
  const std::uint64_t r1 = high % d;
#if defined(__x86_64__)
  std::uint64_t q0, r0;
  __asm__("divq %4" : "=a"(q0), "=d"(r0) : "a"(low), "d"(r1), "rm"(d));
  (void)r0;
#else
  const auto q0 = static_cast<std::uint64_t>(((static_cast<Word128>(r1) << 64) | low) / d);
#endif
  return (static_cast<Word128>(q1) << 64) | q0;
}

// The value of an integer from 0 to 2^128 - 1; anything else is a broken
// invariant (CheckFailure).
Word128 ToWord128(const mpz_class& x);
mpz_class FromWord128(Word128 w);

}  // namespace tarnovik::engine
