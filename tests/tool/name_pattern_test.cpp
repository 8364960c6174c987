// Shell patterns against entry names: one table of cases.
#include "name_pattern.h"

#include <gtest/gtest.h>

namespace {

TEST(NamePattern, MatchesTheWholeName) {
  const struct {
    const char* pattern;
    const char* name;
    bool utf8;
    bool matches;
  } cases[] = {
      {"README.TXT", "README.TXT", false, true},
      {"readme.txt", "README.TXT", false, true},  // ASCII letters in either case
      {"README", "README.TXT", false, false},     // the whole name, not a prefix
      {"*", "", false, true},
      {"*", "ANY.BIN", false, true},
      {"*.BAS", "HELLO.BAS", false, true},
      {"*.bas", "HELLO.BAS.BAK", false, false},
      {"*A*B*", "xxAyyBzz", false, true},
      {"*A*B", "AAAB", false, true},
      {"*A*B", "ABA", false, false},
      {"H?LLO", "HELLO", false, true},
      {"H?LLO", "HLLO", false, false},
      {"?", "", false, false},
      {"[HJ]ELLO", "JELLO", false, true},
      {"[a-c]*", "BETA", false, true},  // a range, in either case
      {"[A-C]*", "beta", false, true},
      {"[!A-C]*", "BETA", false, false},
      {"[^A-C]*", "DELTA", false, true},
      {"[]]X", "]X", false, true},
      {"[!]]X", "]X", false, false},
      {"[A-]", "-", false, true},
      {"[", "[", false, true},  // an unclosed set is a character
      {"A[", "A[", false, true},
      {"\\*", "*", false, true},
      {"\\*", "A", false, false},
      {"GAMES/*", "GAMES/START.BAT", false, true},
      {"*START.BAT", "GAMES/START.BAT", false, true},  // * crosses a slash
      // Bytes of 0x80 and above match only themselves, one byte each.
      {"\x83\x74*", "\x83\x74\x83\x40", false, true},
      {"?", "\x83\x74", false, false},
      {"??", "\x83\x74", false, true},
      {"\xE5*", "\xC5X", false, false},  // no case for bytes outside ASCII
      // In UTF-8 a character is a whole sequence.
      {"?", "\xE3\x83\x95", true, true},  // フ
      {"??", "\xE3\x83\x95", true, false},
      {"[\xE3\x82\xA1-\xE3\x83\xB6]*", "\xE3\x83\x95X", true, true},  // katakana range
      {"?", "\xE3\x83", true, false},  // a cut sequence is two bytes of their own
      {"??", "\xE3\x83", true, true},
      {"%FF", "%FF", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name, c.utf8), c.matches)
        << "'" << c.pattern << "' against '" << c.name << "'" << (c.utf8 ? " in UTF-8" : "");
  }
}

TEST(NamePattern, ManyStarsStayFast) {
  // A backtracking matcher would take exponential time here.
  EXPECT_FALSE(matchesPattern("*a*a*a*a*a*a*a*a*a*a*a*a*b",
                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false));
}

}  // namespace
