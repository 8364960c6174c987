// How a Hu-BASIC volume lies on its disk: its logical sectors, clusters of 16
// of them, a FAT entry's place and marks, a directory entry's fields. The
// reader and the writer both take them from here, so they cannot drift apart.
#pragma once

#include <cstdint>

#include "cluster_chain.h"
#include "hubasic.h"
#include "logical_sectors.h"

namespace hubasic_layout {

/// The size code of every sector: 256 bytes.
constexpr std::int32_t kSizeCode = 1;
/// A cluster's logical sectors, and its bytes.
constexpr std::int32_t kSectorsPerCluster = 16;
constexpr std::int32_t kClusterBytes = kSectorsPerCluster * kHuSectorSize;
/// The clusters whose values one FAT sector holds; on 2HD their high parts
/// follow them in the same sector.
constexpr std::uint32_t kClustersPerFatSector = 128;

/// A FAT entry's value (its low part on 2HD): free, or 0x80 to 0x8F the
/// chain's last cluster, 0x80 + its sectors used - 1.
constexpr std::uint8_t kFree = 0x00;
constexpr std::uint8_t kLastFirst = 0x80;
constexpr std::uint8_t kLastLast = 0x8F;

/// A directory entry's size and fields, by offset: its mode, name,
/// extension, the mark before the size, its size, load and execution
/// addresses, and first cluster (low, then high part).
constexpr int kEntrySize = 32;
constexpr int kModeOffset = 0;
constexpr int kNameOffset = 1;
constexpr int kNameSize = 13;
constexpr int kExtensionOffset = 14;
constexpr int kExtensionSize = 3;
constexpr int kMarkOffset = 17;
constexpr int kSizeOffset = 18;
constexpr int kLoadOffset = 20;
constexpr int kExecOffset = 22;
constexpr int kFirstClusterOffset = 30;
/// The entries a directory sector holds, and the directory.
constexpr int kEntriesPerSector = kHuSectorSize / kEntrySize;
constexpr int kEntries = kHuDirectorySectors * kEntriesPerSector;
/// A mode byte: deleted, never used, a folder (a bit), and the file kinds.
constexpr std::uint8_t kDeleted = 0x00;
constexpr std::uint8_t kNeverUsed = 0xFF;
constexpr std::uint8_t kFolder = 0x80;
constexpr std::uint8_t kBinary = 0x01, kProgram = 0x02, kAscii = 0x04;

/// How the volume's sectors lie: LS = track index × sectors per track + R - 1,
/// over both sides.
inline LogicalSectors sectorsOf(const HuGeometry& g) {
  return {g.sectorsPerTrack, 2, false, kSizeCode, kUnboundedSectors};
}

/// Where the FAT's sectors keep cluster `k`'s value; its high part (2HD) is
/// kClustersPerFatSector bytes on.
inline std::uint32_t fatAt(const HuGeometry& g, std::uint32_t k) {
  return g.fatSectors == 2 ? k / kClustersPerFatSector * kHuSectorSize + k % kClustersPerFatSector
                           : k;
}

/// The first cluster of the directory entry `raw`.
inline std::uint32_t firstOf(const std::uint8_t* raw) {
  return raw[kFirstClusterOffset] + kClustersPerFatSector * raw[kFirstClusterOffset + 1];
}

/// What the FAT says of one cluster.
enum class Link { free, next, last, outside };

/// What the FAT entry of cluster `k` says of it; for a value below the end
/// marks, the cluster it names in `*next` (outside when that is past the count).
inline Link linkOf(const HuGeometry& g, const std::uint8_t* fat, std::uint32_t k,
                   std::uint32_t* next) {
  const std::uint32_t at = fatAt(g, k);
  const std::uint8_t value = fat[at];
  const std::uint32_t high = g.fatSectors == 2 ? fat[at + kClustersPerFatSector] : 0;
  if (value == kFree) return Link::free;
  if (value >= kLastFirst && value <= kLastLast) return Link::last;
  if (value >= kLastFirst) return Link::outside;
  *next = value + kClustersPerFatSector * high;
  return *next < static_cast<std::uint32_t>(g.clusterCount) ? Link::next : Link::outside;
}

/// The same as a link of a chain: whole clusters, broken where free or outside.
inline ClusterLink chainLinkOf(const HuGeometry& g, const std::uint8_t* fat, std::uint32_t k) {
  std::uint32_t next = 0;
  const Link link = linkOf(g, fat, k, &next);
  return ClusterLink{link == Link::next   ? LinkKind::next
                     : link == Link::last ? LinkKind::last
                                          : LinkKind::broken,
                     next, kSectorsPerCluster};
}

}  // namespace hubasic_layout
