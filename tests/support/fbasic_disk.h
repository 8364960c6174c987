// F-BASIC disks described by files and clusters, for tests, fuzz seeds and
// the benchmark: the ID sector, the FAT, the directory and every cluster's 8
// sectors of a 2D disk, laid out as the FM-7's Disk BASIC writes them.
#pragma once

#include <string>
#include <vector>

#include "d88_builder.h"

namespace fixture {

/// One file as the directory describes it.
struct FBasicFile {
  std::string name;         ///< raw bytes, padded with spaces to 8
  std::uint8_t type = 0;    ///< 0 BASIC, 1 data, 2 machine language
  bool ascii = false;       ///< byte 12: 0xFF, else 0x00
  std::uint8_t access = 0;  ///< byte 13: 0x00 sequential, else random
  std::vector<int> clusters;
  int lastUsed = 8;  ///< the used sectors of the last cluster (0xBF + it in the FAT)
  Bytes head;        ///< the file's first bytes; a pattern fills the rest
};

class FBasicDisk {
 public:
  /// An empty data disk ("S  " in the ID sector): the FAT's header, every
  /// cluster free, every directory slot never used. Side 1's records carry R
  /// 17 to 32 when `sideOneHigh`, else 1 to 16 as on every real disk.
  explicit FBasicDisk(bool sideOneHigh = false);

  /// Writes `file` in slot `slot` (-1: after the last one added), its chain
  /// into the FAT and its bytes into its clusters' sectors; returns the bytes
  /// the tool must write for it (its chain's used sectors).
  Bytes addFile(const FBasicFile& file, std::uint32_t seed, int slot = -1);

  /// The 32 bytes of directory slot `slot` (0 to 231).
  void setSlot(int slot, const Bytes& raw);
  /// The FAT byte of cluster `k` (0 to 151).
  void setFat(int k, std::uint8_t value);
  /// The first bytes of the ID sector.
  void setId(const std::string& id);
  /// The 256 bytes of logical sector `s` (1 to 32) of cylinder `c`.
  Bytes& sector(int c, int s);
  void removeSector(int c, int s);
  void cutSector(int c, int s, std::size_t length);
  /// Sector `s` (17 to 32) of cylinder `c` carries the other of its two
  /// numbers (R s - 16 or R s) than the rest of the disk's side 1.
  void flipNumber(int c, int s);

  /// Cluster `k`'s cylinder and first logical sector, as the layout maps them.
  static int clusterCylinder(int k) { return 2 + k / 4; }
  static int clusterSector(int k) { return 8 * (k % 4) + 1; }
  /// Where the listing shows cluster `k`: 2 × C + H, and R.
  int clusterTrack(int k) const { return 2 * clusterCylinder(k) + (clusterSector(k) > 16 ? 1 : 0); }
  int clusterRecord(int k) const;

  /// The disk as a D88 image, its media byte 0x00 (2D) unless `media` is given.
  Image image(const std::string& name = "FM7", int media = 0x00) const;

 private:
  bool sideOneHigh_;
  int nextSlot_ = 0;
  std::vector<Bytes> sectors_;  // [32 × C + s - 1]
  std::vector<bool> present_;
  std::vector<bool> high_;  // side 1's sectors that carry R s
};

}  // namespace fixture
