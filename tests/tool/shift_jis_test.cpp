// Shift-JIS names decoded into UTF-8: one table of names, their UTF-8 and
// their display columns.
#include "shift_jis.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// A byte that starts no valid character becomes %XX and decoding resumes at the very next byte, so
// 85 83 74 gives %85 and then the character of 83 74. A literal percent sign becomes %25, which
// keeps it distinct from an escape.
TEST(ShiftJis, DecodesNamesIntoUtf8) {
  const struct {
    const char* what;
    std::string name, utf8;
    // Terminal cells, not bytes: half-width katakana takes 3 bytes but one cell, a kanji 3 bytes
    // and two cells, an escape three cells. "AB\x83" gives AB%83, so 2 + 3 = 5.
    int columns;
  } cases[] = {
      {"ASCII", "README.TXT", "README.TXT", 10},
      {"half-width katakana", "\xB1\xBA\xDE.BAS", "\xEF\xBD\xB1\xEF\xBD\xBA\xEF\xBE\x9E.BAS", 7},
      {"kanji", "\x8A\xBF\x8E\x9A", "\xE6\xBC\xA2\xE5\xAD\x97", 4},
      {"trail byte 0x5C inside a character", "\x83\x5C\x83\x74\x83\x67",
       "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", 6},
      {"a lone 0x5C is a backslash", "\x95\x5C\x5C", "\xE8\xA1\xA8\\", 3},
      {"NEC row 13", "\x87\x40\x87\x90", "\xE2\x91\xA0\xE2\x89\x92", 4},
      {"IBM extension", "\xFA\x40", "\xE2\x85\xB0", 2},
      {"NEC-selected IBM extension", "\xED\x40", "\xE7\xBA\x8A", 2},
      {"0xE5 first byte pairs with the next",
       "\xE5"
       "DATA",
       "\xE8\x96\x80"
       "ATA",
       5},
      {"lead byte at the end", "AB\x83", "AB%83", 5},
      {"lead byte before the dot", "AB\x83.TXT", "AB%83.TXT", 9},
      {"lead byte with an invalid trail",
       "\x81\x7F"
       "A",
       "%81\x7F"
       "A",
       5},
      {"lead byte of an empty row before a character", "\x85\x83\x74", "%85\xE3\x83\x95", 5},
      {"bytes that are no character", "\x80\xA0\xFD\xFE\xFF", "%80%A0%FD%FE%FF", 15},
      {"user-defined area", "\xF0\x40", "%F0@", 4},
      {"percent sign kept apart from escapes", "%80", "%2580", 5},
      {"empty", "", "", 0},
  };
  for (const auto& c : cases) {
    char out[decodedSize(16)];
    // The name goes in as a C string, so no row may contain a 0 byte.
    const DecodedName decoded = decodeShiftJis(c.name.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), c.utf8) << c.what;
    EXPECT_EQ(decoded.length, static_cast<int>(c.utf8.size())) << c.what;
    EXPECT_EQ(decoded.columns, c.columns) << c.what;
  }
}

TEST(ShiftJis, NeverWritesPastTheBuffer) {
  char out[8];
  // Only 7 of the 8 bytes are offered below, so the last one must still hold this fill afterwards.
  std::memset(out, 'X', sizeof out);
  // Each character is 3 bytes: two fit with the NUL, the third does not.
  const DecodedName decoded = decodeShiftJis("\xB1\xB2\xB3\xB4", out, 7);
  // The length counts the bytes written, without the NUL, not the 12 that all four characters
  // need.
  EXPECT_EQ(decoded.length, 6);
  EXPECT_EQ(out[6], '\0');
  EXPECT_EQ(out[7], 'X');
}

}  // namespace
