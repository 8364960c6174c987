// N88-BASIC disks described by files and clusters, for tests, fuzz seeds and
// the benchmark: the directory, the three FAT copies and the sectors of every
// cluster, laid out as the Disk BASIC of the PC-8801 and PC-9801 writes them.
#pragma once

#include <string>
#include <vector>

#include "d88_builder.h"

namespace fixture {

/// The geometries of N88-BASIC disks.
struct N88Kind {
  const char* what;
  std::uint8_t media;  ///< the D88 media byte of the kind
  int cylinders, sides, sectorsPerTrack;
  int systemTrack;       ///< logical track of the system: 2 × C + H, one side C
  int directorySectors;  ///< R 1 on; the ID sector and the FAT copies follow
  int sectorsPerCluster;
  int clusters;
};
extern const N88Kind kN88_2D, kN88_1D, kN88_2DD, kN88_2HD;

class N88Disk {
 public:
  /// An empty volume: the system track's clusters reserved, every other free.
  /// A one-sided disk keeps cylinder C at track index C when `sideAtC`, else 2 × C.
  explicit N88Disk(const N88Kind& kind, bool sideAtC = false);

  /// Adds a file in directory slot `slot` (-1: the next after the last one
  /// added) whose chain is `clusters`, `lastUsed` sectors of the last one
  /// used; fills those sectors with a pattern of `seed` and returns the file's
  /// bytes as the tool must write them. `name` and `ext` are raw bytes, padded
  /// with spaces to 6 and 3.
  Bytes addFile(const std::string& name, const std::string& ext, const std::vector<int>& clusters,
                int lastUsed, std::uint32_t seed, int slot = -1, std::uint8_t attributes = 0);

  /// Lays `bytes` over every sector of `clusters` in chain order, zeros past
  /// their end, as a program that fills its chain is stored.
  void fillChain(const std::vector<int>& clusters, const Bytes& bytes);

  /// The 16 bytes of directory slot `slot` (writes all 16).
  void setSlot(int slot, const Bytes& raw);
  /// The FAT byte of cluster `k`, in every copy or in copy `copy` (0 to 2).
  void setFat(int k, std::uint8_t value, int copy = -1);
  /// The 256 data bytes of sector R `r` of logical track `track`.
  Bytes& sector(int track, int r);
  /// Drops a sector's record, or cuts its data to `length` bytes.
  void removeSector(int track, int r);
  void cutSector(int track, int r, std::size_t length);

  /// The first sector (logical track, R) of cluster `k`.
  int clusterTrack(int k) const;
  int clusterRecord(int k) const;
  /// The track index and ID of a logical track.
  int trackIndex(int track) const;

  /// The disk as a D88 image; its media byte that of the kind unless `media` is given.
  Image image(const std::string& name = "N88", int media = -1) const;

  const N88Kind& kind;

 private:
  bool sideAtC_;
  int nextSlot_ = 0;
  std::vector<std::vector<Bytes>> sectors_;  // [logical track][R - 1]
  std::vector<std::vector<bool>> present_;
};

/// A 2D volume holding one program, `name`: 10 END, which --text lists as
/// "10 END\n" in `name`.txt.
Image n88ProgramDisk(const std::string& name = "START");

}  // namespace fixture
