/*
 * Builds a stream by joining random segments: raw bytes, control keys, line ends, number texts,
 * escape sequences, valid and broken UTF-8, long runs and single characters. MakeStream draws each
 * segment's kind and leaves numbers and escape sequences to helpers. All draws come from one
 * Random passed by reference, so adding or removing a draw changes what follows in the stream.
 */
#include "soak/stream_maker.h"

#include <algorithm>

namespace tarnovik::soak {
namespace {

// Sign, spaces, body and suffix are drawn separately, so malformed texts such as "--1.5" come up
// beside plain numbers.
std::string NumberText(Random& r) {
  std::string s;
  if (r.OneIn(6)) s += r.OneIn(2) ? "-" : "+";
  if (r.OneIn(8)) s += "  ";
  switch (r.Below(10)) {
    case 0: case 1: case 2: case 3: s += std::to_string(r.Below(1000)); break;
    case 4: s += std::to_string(r.Below(20000)); break;
    case 5: s += std::to_string(r.Below(140000)); break;  // a few beyond the largest count
    // Up to eleven digits, so many values don't fit in 32 bits.
    case 6: s += std::to_string(r.Next() % 100000000000ull); break;
    case 7: s += std::to_string(r.Below(100)) + "." + std::to_string(r.Below(100)) + (r.OneIn(2) ? "e" : "D") +
                 std::to_string(r.Below(12)); break;
    case 8: s += std::string(r.Pick({"&H", "&O", "&", "&h"})) + std::to_string(r.Below(100000)); break;
    default: {
      static const char* const kForms[] = {"1 000", "1e3", "1.5e3", "15e-1", "2.5", "-1.5", "0.5", "2147483647",
                                           "-2147483648", "2147483648", "1e10", "40000%", "1.5%", "3000000000&",
                                           "&HFFFF", "&HFFFF&", "1,5", "abc", "12abc", "1.2.3", "&H1G", "1e400",
                                           "-20", "131056", "1024349696", "-11", "-12", "", "   ", ".", "-"};
      s += r.Pick(kForms);
    }
  }
  if (r.OneIn(6)) s += r.Pick({"%", "&", "!", "#", " "});
  return s;
}

std::string EscapeSequence(Random& r) {
  static const char* const kSequences[] = {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1bOA", "\x1b[H", "\x1b[F",
                                           "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~", "\x1b[Z", "\x1b[1;5C",
                                           "\x1b[1;5D", "\x1bOP", "\x1b[15~", "\x1b[24;5~", "\x1bx", "\x1b\x1b",
                                           "\x1b[?1049h", "\x1b[38;5;200m", "\x1b[[A", "\x1b[2$", "\x1bOj"};
  std::string s = r.Pick(kSequences);
  // The new length is 1 to the full size, so ESC stays and the sequence may still be whole.
  if (r.OneIn(3)) s.resize(1 + r.Below(s.size()));  // cut short
  return s;
}

}  // namespace

std::string MakeStream(Random& r, std::uint64_t mostSegments) {
  std::string s;
  if (r.OneIn(60)) return s;
  // Below excludes its bound: at most 24 segments, or 119 one time in ten; a mostSegments of 12
  // allows 11.
  const std::uint64_t segments = r.Below(std::min<std::uint64_t>(mostSegments, r.OneIn(10) ? 120 : 25));
  for (std::uint64_t i = 0; i < segments; ++i) {
    switch (r.Below(13)) {
      case 0:
        for (std::uint64_t n = r.Below(r.OneIn(8) ? 800 : 24); n > 0; --n) s += static_cast<char>(r.Below(256));
        break;
      case 1:
        for (std::uint64_t n = 1 + r.Below(6); n > 0; --n) {
          const auto c = static_cast<char>(r.Below(33));
          s += c == 32 ? '\x7f' : (c == 3 && !r.OneIn(4)) ? '\x1c' : c;  // Ctrl+C, but not too often
        }
        break;
      case 2: s += r.Pick({"\r", "\n", "\r\n", "\n\r", "\r\r"}); break;
      case 3: s += NumberText(r); break;
      case 4: case 5: s += "\r" + NumberText(r) + r.Pick({"\r", "\n", "\r\n"}); break;
      case 6: s += EscapeSequence(r); break;
      case 7: s += r.Pick({"\xc0\xaf", "\x80", "\xbf\xbf", "\xc3", "\xe2\x82", "\xed\xa0\x80", "\xf5\x80\x80\x80",
                           "\xfe\xff", "\xf0\x9f\x98"}); break;
      case 8: s += r.Pick({"\xc3\xa4", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x84\x94\x81", "\xe1"}); break;
      case 9: s += std::string(200 + r.Below(200), r.OneIn(2) ? '7' : ' '); break;
      case 10: s += std::string(1 + r.Below(4), r.Pick({' ', '\t'})); break;
      // The count-and-character constructor keeps NUL bytes, where a C string would end.
      case 11: s += std::string(1 + r.Below(3), r.Pick({'\x08', '\x7f', '\x1b', '\x09', '\0'})); break;
      default: s += static_cast<char>(0x20 + r.Below(95)); break;
    }
  }
  return s;
}

Random StreamRandom(std::uint64_t seed, std::uint64_t index) {
  // The multiplier is odd, so distinct indices stay distinct modulo 2^64 and the streams of one
  // seed start from different states. No earlier stream has to be made first.
  Random mix(seed ^ (index * 0xD1B54A32D192ED03ull));
  return Random(mix.Next());
}


}  // namespace tarnovik::soak
