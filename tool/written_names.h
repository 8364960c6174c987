// The files a run has written, by path, with the disk each came from: a fixed
// table, so that a file of one disk that replaces another disk's is told.
#pragma once

#include <cstdint>

/// Slots of the table, and the most paths it holds (three quarters of them,
/// so that every search meets an empty slot soon). Far above the files of 64
/// real disks: a FAT12 volume holds at most 4,084 clusters, an N88-BASIC or
/// Hu-BASIC one a few hundred files.
constexpr int kWrittenNameSlots = 1 << 17;
constexpr int kWrittenNameCapacity = kWrittenNameSlots / 4 * 3;

/// Each path kept as a hash of 57 bits with its disk (1 to 64) in the other 7;
/// 0 for an empty slot.
struct WrittenNames {
  std::uint64_t slots[kWrittenNameSlots];
  int count;
};

/// Records that this run wrote the file at `folder` followed by `path` from
/// disk `disk` (1 to 64). Returns the other disk from which it wrote the same
/// path last, else 0. Where the system's names ignore ASCII case (Windows,
/// macOS), paths that differ only in it are the same. Once the table holds
/// kWrittenNameCapacity paths, a new one is not kept: a later file of that
/// path is not told. Two paths of the same 57-bit hash are taken for one.
int noteWrittenName(WrittenNames* names, const char* folder, const char* path, int disk);
