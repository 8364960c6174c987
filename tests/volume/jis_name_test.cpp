/*
 * Runs a table of UTF-8 names through encodeName for four layouts and checks the status and, where
 * the name is accepted, the stored bytes. The limits differ: six characters and three for the
 * extension on N88-BASIC, 13 and three on HuBASIC, eight and three on flat, and eight with no
 * extension on F-BASIC.
 */
#include <gtest/gtest.h>

#include "writer_calls.h"

namespace {

using fixture::Written;

// Half-width katakana shrink to one byte: U+FF61 to U+FF9F become 0xA1 to 0xDF, the code point
// less 0xFEC0. A bad character outranks a bad length: a name both too long and holding one gives
// badCharacter.
TEST(JisName, EachLayoutsLimitsAndCharacters) {
  struct Case {
    FileSystem system;
    const char* utf8;
    Written status;
    // Null on refusals; it may be compared just when the status is done.
    const char* stored;  // on done
  };
  // clang-format off
  const Case cases[] = {
      {FileSystem::n88basic, "ABCDEF.BAS", Written::done, "ABCDEF.BAS"},
      {FileSystem::n88basic, "ABCDEFG", Written::nameDoesNotFit, nullptr},
      {FileSystem::n88basic, "A.BASX", Written::nameDoesNotFit, nullptr},
      {FileSystem::n88basic, "prog.x", Written::done, "prog.x"},       // case kept
      {FileSystem::n88basic, "NAME.", Written::done, "NAME"},          // a dot at the end is none
      {FileSystem::n88basic, ".BAS", Written::nameDoesNotFit, nullptr},
      {FileSystem::n88basic, "", Written::nameDoesNotFit, nullptr},
      {FileSystem::n88basic, "A.B.C", Written::badCharacter, nullptr},
      {FileSystem::n88basic, "A B", Written::badCharacter, nullptr},
      {FileSystem::n88basic, "\xEF\xBD\xB1\xEF\xBD\xB2", Written::done, "\xB1\xB2"},  // ｱｲ
      {FileSystem::n88basic, "\xEF\xBD\xA1\xEF\xBE\x9F", Written::done, "\xA1\xDF"},  // the range's ends
      {FileSystem::n88basic, "\xEF\xBD\xA0", Written::badCharacter, nullptr},        // U+FF60
      {FileSystem::n88basic, "\xEF\xBE\xA0", Written::badCharacter, nullptr},        // U+FFA0
      {FileSystem::n88basic, "caf\xC3\xA9", Written::badCharacter, nullptr},         // é
      {FileSystem::n88basic, "\xE3\x81\x82", Written::badCharacter, nullptr},        // あ
      {FileSystem::n88basic, "A\xFF", Written::badCharacter, nullptr},               // no UTF-8
      {FileSystem::n88basic, "\xC1\x81", Written::badCharacter, nullptr},            // overlong 'A'
      {FileSystem::n88basic, "A\x7F", Written::badCharacter, nullptr},
      {FileSystem::n88basic, "A\tB", Written::badCharacter, nullptr},
      {FileSystem::n88basic, "TOOLONGNAME\xE3\x81\x82", Written::badCharacter, nullptr},
      {FileSystem::hubasic, "THIRTEENCHARS.BAS", Written::done, "THIRTEENCHARS.BAS"},
      {FileSystem::hubasic, "FOURTEENCHARSX", Written::nameDoesNotFit, nullptr},
      {FileSystem::hubasic, "A.BASE", Written::nameDoesNotFit, nullptr},
      {FileSystem::fbasic, "EIGHTCHR", Written::done, "EIGHTCHR"},
      {FileSystem::fbasic, "NINECHARS", Written::nameDoesNotFit, nullptr},
      {FileSystem::fbasic, "A.B.C", Written::done, "A.B.C"},  // no extension: a dot is a character
      {FileSystem::fbasic, "ABCD.EFGH", Written::nameDoesNotFit, nullptr},
      {FileSystem::flat, "EIGHTCHR.EXT", Written::done, "EIGHTCHR.EXT"},
      {FileSystem::flat, "NINECHARS.EXT", Written::nameDoesNotFit, nullptr},
      {FileSystem::flat, "A.EXTN", Written::nameDoesNotFit, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    // A new string for each case, so text from an earlier name cannot pass for this one's result.
    std::string out;
    EXPECT_EQ(fixture::encodeName(c.system, c.utf8, &out), c.status);
    // Tests the expected status, not the returned one, so a name wrongly refused also fails on its
    // text.
    if (c.status == Written::done) {
      EXPECT_EQ(out, c.stored);
    }
  }
}

}  // namespace
