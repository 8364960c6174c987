// A member's stem names a file in the current folder, whatever the member's
// stored name says: never a folder above, nor an absolute path.
#include "member_stem.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(MemberStem, StaysInTheDestination) {
  const struct {
    const char* name;
    const char* stem;  // "" where no safe stem is left
  } cases[] = {
      {"DISK A.d88", "DISK A"},
      {"games/alpha.d88", "alpha"},
      {"../../x.d88", "x"},
      {"/abs/x.d88", "x"},
      {"..\\..\\x.d88", "x"},  // a Windows archive's separators
      {"C:\\games\\x.d88", "x"},
      {"x.tar.d88", "x.tar"},  // only the last extension goes
      {"noextension", "noextension"},
      {".hidden", ".hidden"},  // a leading dot is no extension
      {"..", ""},
      {"../..", ""},
      {"folder/", ""},
      {"", ""},
      {"x.", "x"},
      {"a:b.d88", ""},  // ':' names no file on every system
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char stem[64];
    const bool safe = memberStem(c.name, stem, sizeof stem);
    EXPECT_EQ(safe, c.stem[0] != '\0');
    EXPECT_STREQ(stem, c.stem);
  }
  // A stem that does not fit is refused, not cut.
  char small[4];
  EXPECT_FALSE(memberStem("dir/abcd.d88", small, sizeof small));
  EXPECT_STREQ(small, "");
  EXPECT_TRUE(memberStem("dir/abc.d88", small, sizeof small));
  EXPECT_STREQ(small, "abc");
}

}  // namespace
