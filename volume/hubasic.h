// Hu-BASIC volumes: the Disk BASIC of Sharp's X1. A directory of 32-byte
// entries and a FAT of one entry a cluster of 16 logical sectors, logical
// sectors counted over the whole disk; sectors of 256 bytes.
#pragma once

#include <cstdint>

#include "volume_entry.h"

class D88Image;

/// One geometry of Hu-BASIC disks. Logical sector LS = track index × sectors
/// per track + R - 1.
struct HuGeometry {
  const char* kind;    ///< 2D or 2HD
  std::int32_t media;  ///< the D88 media byte of the kind
  std::int32_t sectorsPerTrack;
  std::int32_t fatStart;        ///< LS of the FAT
  std::int32_t fatSectors;      ///< 1, or 2 with the high parts of the cluster numbers
  std::int32_t directoryStart;  ///< LS of the directory, 16 sectors
  std::int32_t clusterCount;
  std::int32_t systemClusters;  ///< clusters 0 on that hold the FAT and the directory
};

constexpr int kHuSectorSize = 256;
constexpr int kHuDirectorySectors = 16;

/// A mounted Hu-BASIC volume, and where its walk stands.
struct HuVolume {
  const HuGeometry* geometry;
  std::uint8_t fat[2 * kHuSectorSize];
  std::uint8_t directory[kHuDirectorySectors * kHuSectorSize];
  int next;  ///< offset of the next entry
};

/// The geometries, 2D and 2HD, for the writer: index 0 to kHuGeometryCount - 1.
constexpr int kHuGeometryCount = 2;
const HuGeometry& huGeometry(int index);

/// True when `fat` (the FAT's sectors) is valid for geometry `g`, as mount
/// asks of it.
bool isValidHuFat(const HuGeometry& g, const std::uint8_t* fat);

/// Mounts the Hu-BASIC volume of `reader`'s current image: the geometry its
/// media byte names first, then the other, the first whose track 0 is all
/// 256-byte sectors and whose FAT is valid (every cluster's entry free, a next
/// cluster below the count or an end mark, and the FAT's and directory's
/// clusters not free). False when neither is.
bool mountHuBasic(D88Image& reader, HuVolume* volume);

/// The next used entry of the directory: every slot is looked at, those whose
/// mode is 0x00 (deleted) or 0xFF (never used) are passed over. A folder
/// (mode 0x80) is given and not walked. The entry's bytes are the first
/// `size` of its chain's clusters; a chain that breaks off before them (a
/// cluster free, out of range, outside the set, or a loop), or a first
/// cluster that is free or out of range, makes the entry damaged.
WalkStep nextHuBasicEntry(HuVolume& volume, VolumeEntry* entry);

/// The bytes of all the volume's clusters.
std::uint64_t huBasicBytes(const HuVolume& volume);

/// The entry's kind as the long listing shows it, from its mode: `bin`,
/// `bas`, `asc`, `dir`, else 0x and its byte, into `text` (8 bytes of room).
const char* huBasicKind(const VolumeEntry& entry, char* text);

/// Its --json members: "loadAddress", "execAddress" and "mode".
void huBasicJsonFields(const VolumeEntry& entry, char* out);

/// What --text makes of the entry, from its mode: 0x02 a program, 0x04 an
/// ASCII file, nothing else.
TextKind huBasicTextKind(const VolumeEntry& entry);

/// Starts reading the bytes of `entry`.
void startHuBasicRead(const VolumeEntry& entry, EntryCursor* cursor);

/// Reads the next piece of the file into `dest` (kPieceSize bytes of room),
/// whole clusters of its chain but for the last; a sector missing or short
/// gives zeros past what it holds. Returns the bytes delivered; 0 at the end.
std::int32_t readHuBasic(D88Image& reader, const HuVolume& volume, EntryCursor* cursor,
                         std::uint8_t* dest);
