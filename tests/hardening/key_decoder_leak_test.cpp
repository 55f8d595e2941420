// Sequences that the key-decoder fuzz target once found breaking apart: a CSI
// sequence whose first intermediate byte is '$' but which names no urxvt
// Shift'ed key was cut off at the '$', and its final byte (and any bytes
// between) then arrived in the entry line as typed characters.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarnovik
