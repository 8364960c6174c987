// How an F-BASIC volume lies on its 2D disk: the ID sector, the FAT and the
// directory by cylinder and logical sector, a FAT byte's marks, a directory
// entry's fields, where a cluster lies and a machine-language file's frame.
// The reader and the writer both take them from here, so they cannot drift apart.
#pragma once

#include <cstdint>

#include "cluster_chain.h"
#include "fbasic.h"

namespace fbasic_layout {

/// The size code of every sector: 256 bytes.
constexpr std::int32_t kSizeCode = 1;
/// The D88 media byte of the only disks F-BASIC volumes are read on: 2D.
constexpr std::int32_t kMedia2D = 0x00;
/// The sectors of a side of a cylinder: logical sectors 1 to 16 on side 0,
/// 17 to 32 on side 1.
constexpr std::int32_t kSectorsPerSide = 16;
/// A cluster's sectors, and its bytes.
constexpr std::int32_t kSectorsPerCluster = 8;
constexpr std::int32_t kClusterBytes = kSectorsPerCluster * kFBasicSectorSize;

/// The system's places, as cylinder and logical sector (1 to 32): the ID
/// sector, the FAT sector and the directory's first sector.
constexpr std::int32_t kIdCylinder = 0, kIdSector = 3;
constexpr std::int32_t kFatCylinder = 1, kFatSector = 1;
constexpr std::int32_t kDirectoryCylinder = 1, kDirectorySector = 4;
/// The FAT sector's bytes before cluster 0's.
constexpr int kFatHeader = 5;

/// A FAT byte: below kFBasicClusters the next cluster; 0xC0 to 0xC7 the
/// chain's last cluster, value - 0xBF of its sectors used; 0xFD and 0xFE
/// reserved by the system; 0xFF free.
constexpr std::uint8_t kLastFirst = 0xC0;
constexpr std::uint8_t kLastLast = 0xC7;
constexpr std::uint8_t kReservedFirst = 0xFD;
constexpr std::uint8_t kFree = 0xFF;

/// A directory entry's size and fields, by offset: the name, its type, its
/// ASCII byte, its access byte and its first cluster.
constexpr int kEntrySize = 32;
constexpr int kNameSize = 8;
constexpr int kTypeOffset = 11;
constexpr int kAsciiOffset = 12;
constexpr int kAccessOffset = 13;
constexpr int kFirstClusterOffset = 14;
/// The entries a directory sector holds, and the directory.
constexpr int kEntriesPerSector = kFBasicSectorSize / kEntrySize;
constexpr int kEntries = kFBasicDirectorySectors * kEntriesPerSector;
/// An entry's first byte when it was deleted, and when it was never used.
constexpr std::uint8_t kDeleted = 0x00;
constexpr std::uint8_t kNeverUsed = 0xFF;
/// The type byte of a BASIC program, a data file and a machine-language file.
constexpr std::uint8_t kProgramType = 0, kDataType = 1, kMachineType = 2;
/// The ASCII byte of a file kept as text.
constexpr std::uint8_t kAsciiMark = 0xFF;

/// A machine-language file's frame: 0x00, its length and load address; its
/// data; 0xFF 0x00 0x00 and its execution address. All big-endian.
constexpr std::uint32_t kFrameHead = 5, kFrameTail = 5;

/// Where cluster `k` lies: its cylinder and first logical sector. The one
/// place that maps clusters to sectors (cluster 0 is proven on real disks, the
/// order of the others follows the manual's numbering).
struct ClusterPlace {
  std::int32_t cylinder, sector;
};
inline ClusterPlace placeOf(std::uint32_t k) {
  return {2 + static_cast<std::int32_t>(k / 4),
          kSectorsPerCluster * static_cast<std::int32_t>(k % 4) + 1};
}

/// What the FAT sector `fat` (its header included) says of cluster `k` in a
/// chain: a next cluster, the last (its sectors used), else broken (free,
/// reserved or outside the set).
inline ClusterLink chainLinkOf(const std::uint8_t* fat, std::uint32_t k) {
  const std::uint8_t value = fat[kFatHeader + k];
  if (value < kFBasicClusters) return {LinkKind::next, value, kSectorsPerCluster};
  if (value >= kLastFirst && value <= kLastLast)
    return {LinkKind::last, 0, static_cast<std::uint32_t>(value - kLastFirst + 1)};
  return {LinkKind::broken, 0, 0};
}

}  // namespace fbasic_layout
