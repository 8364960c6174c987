// The listing line, formatted by hand, against printf's own formatting of it.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "listing.h"

namespace {

// Each row is formatted twice, by formatEntryLine and by snprintf from the same values, and the
// two texts must match byte for byte, newline included.
TEST(EntryLine, IsWhatPrintfWrites) {
  const std::string longPath(kMaxEntryPathSize - 1, 'A');
  const struct {
    const char* name;
    // Kept apart from the byte count because padding follows display width.
    int columns;  // display columns; fewer than the bytes for a decoded name
    std::int32_t track, sector;
    std::uint32_t size;
  } cases[] = {
      {"", 0, 0, 0, 0},
      {"A", 1, 1, 1, 1},
      {"README.TXT", 10, 0x22, 0x09, 0x0400},
      {"TWELVE__.BIN", 12, 0x0F, 0x10, 0xFFFF},
      {"THIRTEEN.BINX", 13, 0xFF, 0xFF, 0x10000},
      {"GAMES/SAVE/F004.BIN", 19, 0x9F, 0x12, 0x9C40},
      {"GAMES/", 6, 0, 0, 0},
      {"\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.TXT", 10, 3, 4, 0xFFFFFFFF},  // ソフト.TXT
      {longPath.c_str(), kMaxEntryPathSize - 1, 0x100, 0x1234, 0x12345678},
  };
  for (const auto& c : cases) {
    ListedEntry entry{};
    entry.name = c.name;
    entry.columns = c.columns;
    entry.track = c.track;
    entry.sector = c.sector;
    entry.size = c.size;
    char line[kEntryLineSize];
    const int length = formatEntryLine(entry, line);
    // The name is padded to 12 columns, not bytes: ソフト.TXT takes 13 bytes but 10 columns, so it
    // gets 2 spaces, where a %-12s would add none.
    const int pad = c.columns < 12 ? 12 - c.columns : 0;
    // One byte more than line, for the null snprintf appends.
    char expected[kEntryLineSize + 1];
    std::snprintf(expected, sizeof expected, "%s%*s  TRACK:%02x SECTOR:%02x SIZE:%04x\n", c.name,
                  pad, "", static_cast<unsigned>(c.track), static_cast<unsigned>(c.sector),
                  static_cast<unsigned>(c.size));
    // Built from the returned length, so line needs no terminator.
    EXPECT_EQ(std::string(line, static_cast<std::size_t>(length)), expected) << c.name;
  }
}

}  // namespace
