// The columns a UTF-8 name takes in the listing.
#include "utf8_columns.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Columns, CountsCharactersByTheirWidth) {
  const struct {
    const char* text;
    int columns;
  } cases[] = {
      {"", 0},
      {"Long File Name.txt", 18},
      {"Caf\xC3\xA9", 4},                                       // é: one column in two bytes
      {"Cafe\xCC\x81", 4},                                      // e and a combining acute accent
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", 8},                      // 日本: two columns each
      {"\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", 8},  // ファイル
      {"\xEF\xBD\xB1", 1},                                      // ｱ, half-width katakana
      {"\xEF\xBC\xA1", 2},                                      // Ａ, full-width
      {"\xEA\xB0\x80", 2},                                      // 가
      {"\xF0\x9F\x98\x80", 1},                                  // 😀: outside the ranges kept
      {"\xF0\xA0\x80\x80", 2},                                  // 𠀀, CJK extension B
      {"a\x80"
       "b",
       3},              // a byte that starts nothing
      {"\xE6\x97", 2},  // a sequence cut short: its bytes
  };
  for (const auto& c : cases) EXPECT_EQ(utf8Columns(c.text), c.columns) << c.text;
}

}  // namespace
