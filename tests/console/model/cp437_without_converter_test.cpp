// Code page 437 on a system whose C library cannot convert it (a trimmed
// image without the converter modules, or no descriptor left to load one):
// this program's iconv_open refuses every conversion, as the C library's
// does there, and the code page must still come out whole. The C library's
// own iconv_open, found behind this one, is the reference for every code.

#include <dlfcn.h>
#include <iconv.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "console/model/text/cp437.h"
#include "console/model/text/utf8.h"

extern "C" iconv_t iconv_open(const char*, const char*) {
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

namespace tarnovik {
namespace {

TEST(Cp437WithoutConverterTest, TheLettersOfTheTextsConvert) {
  struct Case {
    unsigned char code;
    std::string utf8;
  };
  const Case cases[] = {
      {'A', "A"},           {0x84, "\xC3\xA4"},     {0x94, "\xC3\xB6"}, {0x81, "\xC3\xBC"},
      {0x8E, "\xC3\x84"},   {0x99, "\xC3\x96"},     {0x9A, "\xC3\x9C"}, {0xE1, "\xC3\x9F"},
      {0xB0, "\xE2\x96\x91"}, {0xFF, "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.code))), c.utf8) << int{c.code};
    EXPECT_EQ(Cp437FromCodePoint(*DecodeUtf8(c.utf8)), std::optional<unsigned char>(c.code)) << int{c.code};
  }
  EXPECT_EQ(Cp437FromCodePoint(U'\u20AC'), std::nullopt);  // the euro sign is not in it
}

TEST(Cp437WithoutConverterTest, EveryCodeIsTheCLibrarysCp437) {
  using IconvOpen = iconv_t (*)(const char*, const char*);
  const auto libraryOpen = reinterpret_cast<IconvOpen>(::dlsym(RTLD_NEXT, "iconv_open"));
  ASSERT_NE(libraryOpen, nullptr);
  const iconv_t cd = libraryOpen("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no CP437 here";
  for (int code = 0; code < 256; ++code) {
    char in = static_cast<char>(code);
    char out[8];
    char* inPtr = &in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << code;
    const std::string expected(out, outPtr);
    EXPECT_EQ(Cp437ToUtf8(std::string(1, in)), expected) << code;
    EXPECT_EQ(Cp437FromCodePoint(*DecodeUtf8(expected)), std::optional<unsigned char>(code)) << code;
  }
  ::iconv_close(cd);
}

}  // namespace
}  // namespace tarnovik
