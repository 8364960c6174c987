// N88-BASIC volumes: the Disk BASIC of the PC-8001, PC-8801 and PC-9801. A
// flat directory of 16-byte entries and a FAT of one byte a cluster, both on
// the system track; sectors of 256 bytes.
#pragma once

#include <cstdint>

#include "volume_entry.h"

class D88Image;

/// One geometry of N88-BASIC disks.
struct N88Geometry {
  const char* kind;    ///< 2D, 1D, 2DD or 2HD
  std::int32_t media;  ///< the D88 media byte of the kind
  std::int32_t sides;  ///< 1 or 2
  std::int32_t sectorsPerTrack;
  std::int32_t systemTrack;       ///< the logical track (2 × C + H; one side: C) of the system
  std::int32_t directorySectors;  ///< R 1 to this; the ID sector and three FAT copies follow
  std::int32_t sectorsPerCluster;
  std::int32_t clusterCount;
};

/// The largest directory and cluster count of any geometry.
constexpr int kMaxN88DirectorySectors = 22;
constexpr int kN88SectorSize = 256;

/// A mounted N88-BASIC volume, and where its walk stands.
struct N88Volume {
  const N88Geometry* geometry;
  bool sideAtTrackC;     ///< one side, cylinder C at track index C (else 2 × C)
  std::int32_t fatCopy;  ///< R of the FAT copy read
  std::uint8_t fat[kN88SectorSize];
  std::uint8_t directory[kMaxN88DirectorySectors * kN88SectorSize];
  int next;  ///< offset of the next entry
};

/// The geometries, 2D, 1D, 2DD and 2HD, for the writer: index 0 to
/// kN88GeometryCount - 1.
constexpr int kN88GeometryCount = 4;
const N88Geometry& n88Geometry(int index);

/// True when `fat` (a copy of 256 bytes) is valid for geometry `g`, as mount
/// asks of the copy it reads.
bool isValidN88Fat(const N88Geometry& g, const std::uint8_t* fat);

/// Mounts the N88-BASIC volume of `reader`'s current image: the geometry that
/// its media byte names first, then the others, the first whose system track
/// holds a valid FAT copy (every cluster's byte a next cluster, an end mark,
/// reserved or free, and the system track's clusters reserved). False when
/// none does.
bool mountN88Basic(D88Image& reader, N88Volume* volume);

/// The next used entry of the directory: every slot is looked at, those whose
/// first byte is 0x00 (deleted) or 0xFF (never used) are passed over. The
/// entry's size is that of its chain, its sectors × 256; a chain that breaks
/// off (out of range, free, reserved, outside the set, or a loop) ends before
/// the cluster that breaks it and makes the entry damaged.
WalkStep nextN88BasicEntry(N88Volume& volume, VolumeEntry* entry);

/// The bytes of all the volume's clusters.
std::uint64_t n88BasicBytes(const N88Volume& volume);

/// The entry's kind as the long listing shows it: `bin` (attribute bit 0),
/// `bas` (bit 7), else `asc`.
const char* n88BasicKind(const VolumeEntry& entry, char* text);

/// What --text makes of the entry, from its attribute byte: & 0x81 = 0x80 a
/// program, = 0 an ASCII file, nothing else.
TextKind n88BasicTextKind(const VolumeEntry& entry);

/// Starts reading the bytes of `entry`.
void startN88BasicRead(const VolumeEntry& entry, EntryCursor* cursor);

/// Reads the next piece of the file into `dest` (kPieceSize bytes of room),
/// whole clusters of its chain; a sector missing or short gives zeros past
/// what it holds. Returns the bytes delivered; 0 at the end.
std::int32_t readN88Basic(D88Image& reader, const N88Volume& volume, EntryCursor* cursor,
                          std::uint8_t* dest);
