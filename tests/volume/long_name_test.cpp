// The long names of FAT volumes: their checksum and their UTF-16 decoded.
#include "long_name.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "volume_entry.h"

namespace {

// The buffer begins full of x, so the returned text ends where decodeLongName put its 0. A refused
// name must therefore leave an empty string, not an untouched buffer.
std::string decoded(const std::vector<std::uint16_t>& units, bool* valid) {
  char out[kMaxLongNameSize + 8];
  std::memset(out, 'x', sizeof out);
  *valid = decodeLongName(units.data(), static_cast<int>(units.size()), out);
  return out;
}

TEST(LongName, DecodesUtf16IntoUtf8) {
  const std::vector<std::uint16_t> longest(kMaxLongNameUnits, 0x65E5);  // 日 × 255: 765 bytes
  std::string longestUtf8;
  for (int k = 0; k < kMaxLongNameUnits; ++k) longestUtf8 += "\xE6\x97\xA5";
  // The limit counts UTF-16 units, not characters: 127 pairs and one letter are 255 units but 128
  // characters, 509 bytes in UTF-8.
  std::vector<std::uint16_t> pairs;  // 😀 × 127 and one more unit: 255 units
  std::string pairsUtf8;
  for (int k = 0; k < 127; ++k) {
    pairs.insert(pairs.end(), {0xD83D, 0xDE00});
    pairsUtf8 += "\xF0\x9F\x98\x80";
  }
  pairs.push_back('a');
  pairsUtf8 += "a";
  std::vector<std::uint16_t> tooLong(kMaxLongNameUnits + 1, 'n');
  // With 254 letters in front, the high surrogate is unit 255 and its partner unit 256; the whole
  // name is refused, not cut between the two.
  std::vector<std::uint16_t> pairPastTheEnd(kMaxLongNameUnits - 1, 'n');
  pairPastTheEnd.insert(pairPastTheEnd.end(), {0xD83D, 0xDE00});  // 256 units
  const struct {
    const char* what;
    std::vector<std::uint16_t> units;
    bool valid;
    std::string expected;
  } cases[] = {
      {"ASCII to its 0", {'a', 'b', 0, 0xFFFF, 0xFFFF}, true, "ab"},
      {"no 0: the slots' end", {'a', 'b', 'c'}, true, "abc"},
      {"0xFFFF passed over", {'a', 0xFFFF, 'b'}, true, "ab"},
      {"nothing after 0", {'a', 0, 'b'}, true, "a"},
      {"two and three bytes", {0xE9, 0x65E5}, true, "\xC3\xA9\xE6\x97\xA5"},
      {"a surrogate pair", {0xD83D, 0xDE00}, true, "\xF0\x9F\x98\x80"},
      {"a high surrogate alone", {'a', 0xD83D, 'b'}, false, ""},
      {"a high surrogate last", {'a', 0xD83D}, false, ""},
      {"a low surrogate alone", {0xDE00, 'a'}, false, ""},
      {"empty", {0, 'a'}, false, ""},
      {"padding only", {0xFFFF, 0xFFFF}, false, ""},
      {"255 units of three bytes", longest, true, longestUtf8},
      {"255 units with pairs", pairs, true, pairsUtf8},
      {"256 units", tooLong, false, ""},
      {"a pair past 255 units", pairPastTheEnd, false, ""},
  };
  for (const auto& c : cases) {
    // Set by the call in the first check, so the order of the two checks matters.
    bool valid = false;
    EXPECT_EQ(decoded(c.units, &valid), c.expected) << c.what;
    EXPECT_EQ(valid, c.valid) << c.what;
  }
}

TEST(LongName, ChecksumAndSlotUnits) {
  // As mtools wrote them for "Twelve chars".
  const std::uint8_t alias[] = {'T', 'W', 'E', 'L', 'V', 'E', '~', '1', ' ', ' ', ' '};
  EXPECT_EQ(shortNameChecksum(alias), 0x4F);
  const std::uint8_t dotless[] = {'A', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  // The sum is rotated right one bit before each byte is added, in eight bits: 0x41 becomes 0xA0 +
  // 0x20 = 0xC0, then 0x60 + 0x20 = 0x80, and after the tenth space it is 0x80 again.
  EXPECT_EQ(shortNameChecksum(dotless), 0x80);
  // The 13 units lie in three pieces, low byte first: five from byte 1, six from byte 14, two from
  // byte 28. Byte 13 is the alias's checksum, 0x4F as above.
  const std::uint8_t slot[32] = {0x41, 'T', 0,    'w', 0, 'e', 0,   'l', 0, 'v', 0,
                                 0x0F, 0,   0x4F, 'e', 0, ' ', 0,   'c', 0, 'h', 0,
                                 'a',  0,   'r',  0,   0, 0,   's', 0,   0, 0};
  std::uint16_t units[kLongNameSlotUnits];
  slotUnits(slot, units);
  const std::vector<std::uint16_t> expected = {'T', 'w', 'e', 'l', 'v', 'e', ' ',
                                               'c', 'h', 'a', 'r', 's', 0};
  EXPECT_EQ(std::vector<std::uint16_t>(units, units + kLongNameSlotUnits), expected);
}

}  // namespace
