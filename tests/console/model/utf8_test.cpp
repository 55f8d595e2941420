#include "console/model/text/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnovik {
namespace {

TEST(Utf8Test, DecodesExactlyOneWellFormedSequence) {
  struct Case {
    std::string bytes;
    std::optional<char32_t> codePoint;
  };
  const Case cases[] = {
      {"A", U'A'},
      {"\xC3\xBC", U'\u00FC'},
      {"\xE2\x82\xAC", U'\u20AC'},
      {"\xF0\x9F\x98\x80", U'\U0001F600'},
      {"", std::nullopt},                        // nothing to read
      {"AB", std::nullopt},                      // two characters
      {"\xC3", std::nullopt},                    // cut short
      {"\xE2\x82", std::nullopt},
      {"\xC3\xBC" "A", std::nullopt},            // longer than its lead byte says
      {"\xC3\x41", std::nullopt},                // no continuation byte
      {"\x80", std::nullopt},                    // a continuation byte alone
      {"\xF8\x88\x80\x80\x80", std::nullopt},    // five bytes
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.codePoint) << ::testing::PrintToString(c.bytes);
}

TEST(Utf8Test, EncodingDecodesBack) {
  for (char32_t c : {U'\0', U'A', U'\u00FC', U'\u2302', U'\uFFFD', U'\U0001F600'}) EXPECT_EQ(DecodeUtf8(EncodeUtf8(c)), c);
}

}  // namespace
}  // namespace tarnovik
