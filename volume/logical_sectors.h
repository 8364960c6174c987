// Logical sectors: how a file system that numbers its sectors over the whole
// disk finds each on the image, and reads runs of them.
#pragma once

#include <cstdint>

class D88Image;

/// How a file system's logical sectors lie on the image: numbered from 0,
/// `sectorsPerTrack` of them a logical track (R 1 up), logical track L =
/// cylinder × heads + side. One side keeps cylinder C at track index C, or
/// else at 2 × C.
struct LogicalSectors {
  std::int32_t sectorsPerTrack;
  std::int32_t heads;  ///< 1 or 2
  bool sideAtTrackC;
  std::int32_t sizeCode;  ///< N of every sector ID
  /// Sectors from this one on are none: they read as zeros, and not whole.
  std::int32_t count;
};

/// No bound: every logical sector is looked for on the image.
constexpr std::int32_t kUnboundedSectors = 0x7FFFFFFF;

/// Where one logical sector lies: its track index in the image and its ID.
struct SectorPlace {
  std::int32_t track, c, h, r;
};

/// The place of logical sector `sector` (0 up).
SectorPlace placeSector(const LogicalSectors& map, std::int32_t sector);

/// Reads logical sector `sector` into `dest` (128 << sizeCode bytes of room).
/// Returns the bytes read: fewer when the sector is missing or short, 0
/// outside the map.
std::int32_t readLogicalSector(D88Image& reader, const LogicalSectors& map, std::int32_t sector,
                               std::uint8_t* dest);

/// Reads `count` logical sectors from `sector` on into `dest` (count × (128
/// << sizeCode) bytes of room), a track's run of them at a time. A sector
/// missing or short is zeros past the bytes it gave, and those outside the
/// map zeros; true when every sector was whole.
bool readLogicalSectors(D88Image& reader, const LogicalSectors& map, std::int32_t sector,
                        std::int32_t count, std::uint8_t* dest);
