// Sequences that the key-decoder fuzz target once found breaking apart: a CSI
// sequence whose first intermediate byte is '$' but which names no urxvt
// Shift'ed key was cut off at the '$', and its final byte (and any bytes
// between) then arrived in the entry line as typed characters.

#include <malloc.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace tarnovik {
namespace {

std::vector<Key> KeysOf(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Push(bytes);
  std::vector<Key> keys;
  for (;;) {
    const DecodeStep step = decoder.Next(true);
    if (step.status == DecodeStep::Status::Empty) return keys;
    if (step.status == DecodeStep::Status::Key) keys.push_back(step.key);
  }
}

// Each is a whole, well-formed CSI sequence (parameters, intermediates, a
// final byte) that is no key: it must vanish, leaving only the 'a' behind it.
TEST(KeyDecoderSequences, UnknownSequenceWithDollarIsSwallowedWhole) {
  for (const std::string sequence : {"\x1b[$@", "\x1b[$C", "\x1b[;;;$g", "\x1b[;118;$g", "\x1b[;$~",
                                     "\x1b[$ @", "\x1b[$&g", "\x1b[1;2$y"}) {
    EXPECT_EQ(KeysOf(sequence + "a"), std::vector<Key>{Key::Char('a')}) << sequence.substr(1);
  }
}

// Endless input that never completes a key, pushed piece by piece as a
// terminal's reads would bring it: the decoder must not keep it. Measured on
// the heap, so that it holds for any way of keeping the state.
TEST(KeyDecoderSequences, HoldsNoMoreThanAnUnfinishedSequenceNeeds) {
  // Small blocks and mapped ones alike.
  const auto heap = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  if (heap() == 0) GTEST_SKIP() << "no heap figures under this allocator";
  struct Case {
    const char* name;
    std::string head, piece;
  } cases[] = {
      {"CSI parameters", "\x1b[", std::string(4096, '1')},
      {"CSI parameters and intermediates", "\x1b[1;", std::string(2048, ';') + std::string(2048, ' ')},
      {"sequences broken off by the next", "", [] {
         std::string s;
         while (s.size() < 4096) s += "\x1b[" + std::string(60, '2');
         return s;
       }()},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.Push(c.head);
    const std::size_t before = heap();
    for (int i = 0; i < 2048; ++i) {  // 8 MB
      decoder.Push(c.piece);
      for (DecodeStep step = decoder.Next(); step.status == DecodeStep::Status::Key ||
                                             step.status == DecodeStep::Status::Refused;
           step = decoder.Next()) {
      }
    }
    const std::size_t after = heap();
    EXPECT_LT(after, before + 64 * 1024) << c.name << ": the heap grew by " << after - before << " bytes";
    decoder.Push("Ab");
    DecodeStep last;
    for (DecodeStep step; (step = decoder.Next(true)).status != DecodeStep::Status::Empty;) last = step;
    EXPECT_EQ(last, (DecodeStep{DecodeStep::Status::Key, Key::Char('b')})) << c.name;
  }
}

}  // namespace
}  // namespace tarnovik
