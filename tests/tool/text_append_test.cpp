// The number fields of the hand-built lines: each as the printf conversion it
// stands for, at the edges of its range.
#include "text_append.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs one appender on a stack buffer and keeps the bytes before the pointer it returns, so each
// comparison checks the text and the returned end together. The appender is told no length: a case
// must fit in 64 bytes, and the longest here takes 32.
template <typename Write>
std::string written(Write write) {
  char out[64];
  char* end = write(out);
  return std::string(out, static_cast<std::size_t>(end - out));
}

TEST(TextAppend, WritesNumbersAsPrintfWould) {
  // The values stand on both sides of a change in length: 9 and 10 in decimal, 15 and 16, 255 and
  // 256 in hexadecimal. From 0x80000000 on, a value taken as signed would print with a minus.
  const std::uint32_t values[] = {0,   1,     9,     10,         15,         16,        255,
                                  256, 65535, 65536, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  for (const std::uint32_t value : values) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%u", static_cast<unsigned>(value));
    EXPECT_EQ(written([&](char* at) { return appendDecimal(at, value); }), expected) << value;
    EXPECT_EQ(written([&](char* at) { return appendUnsigned(at, value, 10, ""); }), expected);
    std::snprintf(expected, sizeof expected, "&H%X", static_cast<unsigned>(value));
    EXPECT_EQ(written([&](char* at) { return appendUnsigned(at, value, 16, "&H"); }), expected);
    std::snprintf(expected, sizeof expected, "&O%o", static_cast<unsigned>(value));
    EXPECT_EQ(written([&](char* at) { return appendUnsigned(at, value, 8, "&O"); }), expected);
    // The digits are a least width, not a limit: 255 in 4 is 00ff, while 65536 in 2 is still
    // 10000, and 0 in 0 is one 0.
    for (const int digits : {0, 1, 2, 4, 8}) {
      std::snprintf(expected, sizeof expected, "%0*x", digits, static_cast<unsigned>(value));
      EXPECT_EQ(written([&](char* at) { return appendHex(at, value, digits); }), expected)
          << value << " in " << digits;
    }
  }
}

TEST(TextAppend, WritesSignedAndBinaryAndText) {
  const struct {
    std::int32_t value;
    const char* text;
  } signedCases[] = {{0, "0"},
                     {-1, "-1"},
                     {32767, "32767"},
                     {-32768, "-32768"},
                     {std::numeric_limits<std::int32_t>::max(), "2147483647"},
                     {std::numeric_limits<std::int32_t>::min(), "-2147483648"}};
  // The least value is the edge case: its magnitude, 2147483648, does not fit in an int32_t, so
  // negating it in that type would overflow.
  for (const auto& c : signedCases) {
    EXPECT_EQ(written([&](char* at) { return appendSigned(at, c.value); }), c.text);
  }
  EXPECT_EQ(written([](char* at) { return appendUnsigned(at, 0, 2, "&B"); }), "&B0");
  EXPECT_EQ(written([](char* at) { return appendUnsigned(at, 0xA5, 2, "&B"); }), "&B10100101");
  EXPECT_EQ(written([](char* at) { return appendUnsigned(at, 0xFFFFFFFF, 2, ""); }),
            std::string(32, '1'));
  EXPECT_EQ(written([](char* at) { return appendText(at, ""); }), "");
  // The inner call's returned end is where the outer one goes on, which is how a line is built
  // from fields.
  EXPECT_EQ(written([](char* at) { return appendText(appendText(at, "AB"), " C"); }), "AB C");
}

}  // namespace
