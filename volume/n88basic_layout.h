// How an N88-BASIC volume lies on its disk: the system track's directory, ID
// sector and FAT copies, a FAT byte's marks, a directory entry's fields. The
// reader and the writer both take them from here, so they cannot drift apart.
#pragma once

#include <cstdint>

#include "cluster_chain.h"
#include "logical_sectors.h"
#include "n88basic.h"

namespace n88basic_layout {

/// The size code of every sector: 256 bytes.
constexpr std::int32_t kSizeCode = 1;
/// The FAT copies, kept alike, in the records after the ID sector.
constexpr int kFatCopies = 3;

/// A FAT byte above this, by at most the sectors of a cluster, marks the
/// chain's last cluster and how many of its sectors are used.
constexpr std::uint8_t kLastCluster = 0xC0;
/// A FAT byte for a cluster the system keeps (the system track's).
constexpr std::uint8_t kReserved = 0xFE;
/// A FAT byte for a free cluster.
constexpr std::uint8_t kFree = 0xFF;

/// A directory entry's size and fields, by offset: the name, its extension,
/// the attribute byte and the first cluster.
constexpr int kEntrySize = 16;
constexpr int kNameSize = 6;
constexpr int kExtensionOffset = 6;
constexpr int kExtensionSize = 3;
constexpr int kAttributesOffset = 9;
constexpr int kFirstClusterOffset = 10;
/// The entries a directory sector holds.
constexpr int kEntriesPerSector = kN88SectorSize / kEntrySize;
/// An entry's first byte when it was deleted, and when it was never used.
constexpr std::uint8_t kDeleted = 0x00;
constexpr std::uint8_t kNeverUsed = 0xFF;
/// The attribute byte of a machine-code file, a program and an ASCII file.
constexpr std::uint8_t kBinary = 0x01, kProgram = 0x80, kAscii = 0x00;

/// How the volume's sectors lie: logical track 2 × C + H (one side, with
/// `sideAtTrackC`: C), R 1 up.
inline LogicalSectors sectorsOf(const N88Geometry& g, bool sideAtTrackC) {
  return {g.sectorsPerTrack, g.sides, sideAtTrackC, kSizeCode, kUnboundedSectors};
}

/// The logical sector of record `r` of logical track `track`.
inline std::int32_t sectorAt(const N88Geometry& g, std::int32_t track, std::int32_t r) {
  return track * g.sectorsPerTrack + r - 1;
}

/// The clusters a track holds.
inline std::int32_t clustersPerTrack(const N88Geometry& g) {
  return g.sectorsPerTrack / g.sectorsPerCluster;
}

/// The logical track of cluster `k`, and the record its sector `s` (0 up) is.
inline std::int32_t clusterTrack(const N88Geometry& g, std::int32_t k) {
  return k / clustersPerTrack(g);
}
inline std::int32_t clusterRecord(const N88Geometry& g, std::int32_t k, std::int32_t s) {
  return k % clustersPerTrack(g) * g.sectorsPerCluster + s + 1;
}

/// The record of the system track that holds the ID sector.
inline std::int32_t idRecord(const N88Geometry& g) { return g.directorySectors + 1; }

/// The record of the system track that holds FAT copy `copy` (0 to kFatCopies - 1).
inline std::int32_t fatRecord(const N88Geometry& g, int copy) {
  return g.directorySectors + 2 + copy;
}

/// The sectors used of the last cluster a FAT byte marks; 0 when it marks none.
inline std::int32_t usedSectors(const N88Geometry& g, std::uint8_t value) {
  return value > kLastCluster && value <= kLastCluster + g.sectorsPerCluster ? value - kLastCluster
                                                                             : 0;
}

/// What the FAT byte of cluster `k` says of it in a chain: a next cluster
/// below the count, the last (its sectors used), else broken (free, reserved
/// or outside the set).
inline ClusterLink linkOf(const N88Geometry& g, const std::uint8_t* fat, std::uint32_t k) {
  const std::uint8_t value = fat[k];
  if (const std::int32_t used = usedSectors(g, value); used > 0) {
    return {LinkKind::last, 0, static_cast<std::uint32_t>(used)};
  }
  if (value >= g.clusterCount) return {LinkKind::broken, 0, 0};
  return {LinkKind::next, value, static_cast<std::uint32_t>(g.sectorsPerCluster)};
}

}  // namespace n88basic_layout
