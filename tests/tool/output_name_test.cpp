#include "output_name.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "formatted_disk.h"

namespace {

std::string nameOf(const std::string& base, const std::string& ext) {
  const fixture::Bytes raw = fixture::entryBytes({base, ext});
  char name[kOutputNameSize];
  std::memset(name, 'x', sizeof name);
  buildOutputName(raw.data(), name);
  return name;
}

TEST(OutputName, FollowsTheDirectoryRules) {
  const struct {
    std::string base, ext, expected;
  } cases[] = {
      {"README", "TXT", "README.TXT"},
      {"GAME", "", "GAME"},
      {"A", "B", "A.B"},
      {"ABCDEFGH", "IJK", "ABCDEFGH.IJK"},      // the longest name, 12 characters
      {"AB CD", "E F", "AB.E"},                 // each part ends at its first space
      {" ABC", "TXT", ".TXT"},                  // a leading space leaves an empty base
      {"ABC", " TX", "ABC"},                    // no dot when the extension starts blank
      {std::string("AB\0CD", 5), "TXT", "AB"},  // a 0 byte ends the whole name
      {"ABC", std::string("T\0X", 3), "ABC.T"},
      {"\xE5OLD", "TXT", "\xE5OLD.TXT"},  // bytes are copied unchanged
      {"\x83\x74\x83\x40", "\x82\xA0", "\x83\x74\x83\x40.\x82\xA0"},
      {"lower", "txt", "lower.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(nameOf(c.base, c.ext), c.expected) << c.expected;
}

// The case bits of a FAT entry with no long name lower the letters of the
// base name or the extension, never the second byte of a Shift-JIS character.
TEST(OutputName, FollowsTheCaseBits) {
  const struct {
    std::string base, ext;
    int bits;
    std::string expected;
  } cases[] = {
      {"README", "TXT", 0, "README.TXT"},
      {"README", "TXT", kLowerCaseBase, "readme.TXT"},
      {"README", "TXT", kLowerCaseExtension, "README.txt"},
      {"README", "TXT", kLowerCaseBase | kLowerCaseExtension, "readme.txt"},
      {"A", "", kLowerCaseBase | kLowerCaseExtension, "a"},
      {"A1_-B", "C9", 0x18, "a1_-b.c9"},                          // only letters change
      {"\x83\x41\x83\x43", "TXT", 0x18, "\x83\x41\x83\x43.txt"},  // アイ: 0x41, 0x43 stay
      {"X\x83\x41Y", "\x82\x60", 0x18, "x\x83\x41y.\x82\x60"},
      {"\xE5"
       "ABC",
       "TXT", 0x08,
       "\xE5"
       "Abc.TXT"},                    // 0xE5 (stored as 0x05) leads a character
      {"AB", "TXT", 0xE7, "AB.TXT"},  // other bits mean nothing here
  };
  for (const auto& c : cases) {
    const fixture::Bytes raw = fixture::entryBytes({c.base, c.ext});
    char name[kOutputNameSize];
    buildCasedName(raw.data(), c.bits, name);
    EXPECT_EQ(std::string(name), c.expected) << c.expected;
  }
}

TEST(OutputName, NamesAFileInTheFolderOnlyWhenSafe) {
  const struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"README.TXT", true}, {"A", true},        {".TXT", true},   {"..A", true},
      {"A.", true},         {"\xE5", true},     {"", false},      {".", false},
      {"..", false},        {"A/B", false},     {"/", false},     {"A\\B", false},
      {"C:", false},        {"A:B.TXT", false}, {"..\\X", false}, {"../X", false},
  };
  for (const auto& c : cases) EXPECT_EQ(namesFileInFolder(c.name), c.safe) << c.name;
}

TEST(OutputName, WindowsRefusesDevicesTrailingDotsAndSpacesAndSomeCharacters) {
  const struct {
    const char* name;
    bool refused;
  } cases[] = {
      {"CON", true},       {"con", true},          {"Nul.txt", true},     {"PRN.X.Y", true},
      {"AUX", true},       {"COM1", true},         {"com9.bas", true},    {"LPT1", true},
      {"lpt9.", true},     {"A.", true},           {"A ", true},          {"A\x01", true},
      {"\x1F", true},      {"A<B", true},          {"A>B", true},         {"A\"B", true},
      {"A|B", true},       {"A?", true},           {"*.*", true},         {"CONSOLE", false},
      {"COM", false},      {"COM0", false},        {"COM10", false},      {"LPT", false},
      {"NULL.TXT", false}, {"XCON", false},        {"CO.N", false},       {"README.TXT", false},
      {".TXT", false},     {"\xE5OLD.TXT", false}, {"\x83\x74", false},   {"A.B", false},
      {"CONIN$", true},    {"conout$.txt", true},  {"CLOCK$", true},      {"CONIN", false},
      {"COM\xB9", true},   {"lpt\xB3.bas", true},  {"COM\xC2\xB2", true}, {"COM\xB4", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isRefusedByWindows(c.name), c.refused) << c.name;
#ifdef _WIN32
  EXPECT_FALSE(namesFileHere("NUL.TXT"));
#else
  EXPECT_TRUE(namesFileHere("NUL.TXT"));  // an ordinary name here
  EXPECT_TRUE(namesFileHere("A."));
#endif
  EXPECT_FALSE(namesFileHere("A/B"));
}

}  // namespace
