// UTF-8 of a code point at each edge of its one to four bytes.
#include "utf8_encode.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Utf8Encode, WritesEachLengthToItsEdges) {
  const struct {
    std::uint32_t code;
    const char* bytes;
  } cases[] = {
      {0x00, ""},  // the NUL itself, checked by its length below
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x3042, "\xE3\x81\x82"},  // hiragana a
      {0xFF61, "\xEF\xBD\xA1"},  // half-width katakana, first
      {0xFF9F, "\xEF\xBE\x9F"},  // and last
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    char out[4];
    const char* end = appendUtf8(out, c.code);
    const std::string expected = c.code == 0 ? std::string(1, '\0') : std::string(c.bytes);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)), expected) << c.code;
  }
}

}  // namespace
