// The FDI container (Anex86): a header of eight 32-bit numbers, then every
// sector of one geometry in order cylinder, head, R from 1.
//
//   header = reserved[0x00] fddType[0x04] headerSize[0x08] dataSize[0x0C]
//            sectorSize[0x10] sectors[0x14] heads[0x18] cylinders[0x1C] ...
//   data   = at headerSize: dataSize bytes
#pragma once

#include <cstdint>

#include "laid_tracks.h"

namespace fdi {

constexpr int kFddTypeOffset = 0x04;
constexpr int kHeaderSizeOffset = 0x08;
constexpr int kDataSizeOffset = 0x0C;
constexpr int kSectorSizeOffset = 0x10;
constexpr int kSectorsOffset = 0x14;
constexpr int kHeadsOffset = 0x18;
constexpr int kCylindersOffset = 0x1C;
constexpr int kFieldsSize = 0x20;         ///< the header's numbers
constexpr int kWrittenHeaderSize = 4096;  ///< the header d88unpack writes
constexpr int kMaxSectors = 64;
constexpr int kMaxCylinders = 90;

/// True when the file's first 32 bytes `head` (of a file of `fileSize`
/// bytes) are an FDI header: reserved 0, a header of 32 bytes or more, 128,
/// 256, 512 or 1024 bytes a sector, 1 to 64 sectors, 1 or 2 heads, 1 to 90
/// cylinders, a data size that is their product, and a file no longer than
/// header and data (a shorter one is a damaged FDI).
bool isFdi(const std::uint8_t* head, std::uint64_t fileSize);

/// The cylinders an FDI header states.
std::int32_t cylindersOf(const std::uint8_t* head);

/// Lays out the disk of the FDI file whose header `head` isFdi accepted.
/// Cylinders past 81 lie beyond the track indices and are not read.
void layOutFdi(const std::uint8_t* head, std::uint64_t fileSize, laid::Layout* layout);

/// The FDD type an FDI header gives a disk of this geometry: 0x90 for 2HD
/// (1024-byte sectors, or 15 of 512), 0x30 for 18 of 512, 0x10 for 8 or 9 of
/// 512, else 0.
std::uint32_t fddTypeOf(std::int32_t sectors, std::int32_t sectorSize);

/// Fills `header` (kWrittenHeaderSize bytes) with the FDI header of a disk of
/// this geometry whose data follows it.
void writeFdiHeader(std::int32_t cylinders, std::int32_t heads, std::int32_t sectors,
                    std::int32_t sectorSize, std::uint8_t* header);

}  // namespace fdi
