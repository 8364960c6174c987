// Disks of the layout d88unpack reads, described by files instead of records.
#pragma once

#include <string>
#include <vector>

#include "d88_builder.h"

namespace fixture {

constexpr int kSectorSize = 512;
constexpr int kSectorsPerTrack = 9;
constexpr int kDirectoryStart = 7;    ///< logical sector of the root directory
constexpr int kDirectorySectors = 7;  ///< 112 entries of 32 bytes
constexpr int kFirstDataSector = kDirectoryStart + kDirectorySectors;

/// A root-directory entry. Base and extension are raw bytes, padded with spaces
/// to 8 and 3; the start sector is `startByte` + `startWord`.
struct Entry {
  std::string base;
  std::string ext;
  std::uint8_t startByte = 0;
  std::uint16_t startWord = 0;
  std::uint16_t size = 0;
};

/// The 32 bytes of `entry` as stored on the disk.
Bytes entryBytes(const Entry& entry);

/// A two-sided disk with 9 sectors of 512 bytes per track, addressed by logical
/// sector s: track index s / 9, record s % 9 + 1, cylinder t / 2, head t % 2.
/// The directory starts zeroed; every other sector holds `fill`.
class FormattedDisk {
 public:
  explicit FormattedDisk(int cylinders = 80, std::uint8_t fill = 0xE5);

  /// The 512 data bytes of logical sector `logical`.
  Bytes& sector(int logical);

  /// Writes `raw` (at most 32 bytes) as directory entry `index`, 0 to 111.
  void setEntryBytes(int index, const Bytes& raw);
  void setEntry(int index, const Entry& entry) { setEntryBytes(index, entryBytes(entry)); }

  /// Stores `data` in the next free sectors and adds an entry for it after the
  /// last one added. Returns the file's start sector.
  int addFile(const std::string& base, const std::string& ext, const Bytes& data);

  /// Drops the record of logical sector `logical`, so that it cannot be found.
  void removeSector(int logical);

  /// The disk as a D88 image named `name`.
  Image image(const std::string& name = "") const;

 private:
  std::vector<Bytes> sectors_;
  std::vector<bool> present_;
  int nextFree_ = kFirstDataSector;
  int nextEntry_ = 0;
};

}  // namespace fixture
