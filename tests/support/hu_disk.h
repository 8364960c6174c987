// Hu-BASIC disks described by files and clusters, for tests, fuzz seeds and
// the benchmark: the FAT, the directory and every cluster's 16 logical
// sectors, laid out as the X1's Disk BASIC writes them.
#pragma once

#include <string>
#include <vector>

#include "d88_builder.h"

namespace fixture {

/// The geometries of Hu-BASIC disks. Logical sector LS = track index ×
/// sectors per track + R - 1; a cluster is 16 of them.
struct HuKind {
  const char* what;
  std::uint8_t media;
  int cylinders, sectorsPerTrack;
  int fatStart, fatSectors, directoryStart;
  int clusters, systemClusters;
};
extern const HuKind kHu2D, kHu2HD;

/// One file as the directory describes it.
struct HuFile {
  std::string name, ext;  ///< raw bytes, padded with spaces to 13 and 3
  std::uint8_t mode = 0x01;
  std::vector<int> clusters;
  int lastUsed = 16;  ///< the used sectors that the last cluster's mark counts
  std::uint16_t size = 0;
  std::uint16_t load = 0, exec = 0;
};

class HuDisk {
 public:
  /// An empty volume: the FAT's and the directory's clusters in use, every
  /// other free, every directory slot never used.
  explicit HuDisk(const HuKind& kind);

  /// Writes `file` in slot `slot` (-1: after the last one added), its chain
  /// into the FAT and a pattern of `seed` into its clusters' sectors; returns
  /// the bytes the tool must write for it (its first `size` bytes).
  Bytes addFile(const HuFile& file, std::uint32_t seed, int slot = -1);

  /// The 32 bytes of directory slot `slot`.
  void setSlot(int slot, const Bytes& raw);
  /// The FAT entry of cluster `k`: its value and, on 2HD, its high part.
  void setFat(int k, std::uint8_t value, std::uint8_t high = 0);
  /// The 256 bytes of logical sector `ls`.
  Bytes& sector(int ls);
  void removeSector(int ls);
  void cutSector(int ls, std::size_t length);

  /// The first sector of cluster `k`: its track index and R.
  int clusterTrack(int k) const { return 16 * k / kind.sectorsPerTrack; }
  int clusterRecord(int k) const { return 16 * k % kind.sectorsPerTrack + 1; }

  Image image(const std::string& name = "HU", int media = -1) const;

  const HuKind& kind;

 private:
  int nextSlot_ = 0;
  std::vector<Bytes> sectors_;
  std::vector<bool> present_;
};

}  // namespace fixture
