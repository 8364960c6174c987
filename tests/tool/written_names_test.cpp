// The table of the files a run wrote: which other disk wrote a path before.
#include "written_names.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

WrittenNames table;  // 1 MiB: kept out of the stack

TEST(WrittenNames, TellsTheOtherDiskThatWroteAPathLast) {
  table = WrittenNames{};
  const struct {
    const char* folder;
    const char* path;
    int disk;
    int earlier;
  } steps[] = {
      {"", "SAME.TXT", 1, 0},       {"", "OTHER.TXT", 1, 0},
      {"", "SAME.TXT", 1, 0},  // the same disk again: no other disk's file
      {"", "SAME.TXT", 2, 1},       {"", "SAME.TXT", 3, 2},      // the last one that wrote it
      {"", "GAMES/SAME.TXT", 3, 0}, {"out/", "SAME.TXT", 4, 0},  // another folder is another file
      {"out/", "SAME.TXT", 64, 4},  {"", "SAME.TX", 5, 0},
      {"", "SAME.TXT.txt", 5, 0},   {"", "OTHER.TXT", 64, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.folder) + s.path + " from disk " + std::to_string(s.disk));
    EXPECT_EQ(noteWrittenName(&table, s.folder, s.path, s.disk), s.earlier);
  }
  // Case: as the system compares names.
#if defined(_WIN32) || defined(__APPLE__)
  EXPECT_EQ(noteWrittenName(&table, "", "same.txt", 6), 3);
#else
  EXPECT_EQ(noteWrittenName(&table, "", "same.txt", 6), 0);
#endif
}

// Past its capacity a new path is not kept, and those kept are still told.
TEST(WrittenNames, AFullTableKeepsWhatItHolds) {
  table = WrittenNames{};
  for (int k = 0; k < kWrittenNameCapacity; ++k) {
    ASSERT_EQ(noteWrittenName(&table, "", ("F" + std::to_string(k)).c_str(), 1), 0);
  }
  EXPECT_EQ(table.count, kWrittenNameCapacity);
  EXPECT_EQ(noteWrittenName(&table, "", "NEW", 1), 0);
  EXPECT_EQ(noteWrittenName(&table, "", "NEW", 2), 0);
  EXPECT_EQ(table.count, kWrittenNameCapacity);
  EXPECT_EQ(noteWrittenName(&table, "", "F0", 2), 1);
  EXPECT_EQ(
      noteWrittenName(&table, "", ("F" + std::to_string(kWrittenNameCapacity - 1)).c_str(), 2), 1);
}

}  // namespace
