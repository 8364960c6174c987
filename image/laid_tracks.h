// The records of a disk whose container is not D88, laid out once when its
// image is selected and then found by their place, never by walking the file.
#pragma once

#include <cstdint>

#include "container.h"
#include "d88_format.h"

namespace laid {

/// The first bytes of a file the reader reads to tell its container and lay
/// out its disk: as far as the end of an NFD table.
constexpr std::int32_t kHeadBytes = 0x10A00;

/// The part of a file the reader addresses, with 32-bit offsets: its first
/// 2 GiB. A record whose data starts past it is one the file lacks.
constexpr std::uint64_t kAddressable = 0x80000000u;

/// Records a track of a laid-out disk holds at most: 26 NFD slots, 64 sectors of FDI.
constexpr std::int32_t kMaxTrackRecords = 64;

/// A headerless disk's geometry: cylinders x heads tracks of `sectors`
/// sectors of 128 << sizeCode bytes; track 0 may hold sectors of its own shape.
struct Geometry {
  std::int32_t cylinders, heads, sectors, sizeCode;
  std::int32_t track0Sectors, track0SizeCode;
};

/// One sector record of a disk that is not D88: its ID and marks as the
/// container gives them (in D88's encoding), and where its bytes lie in the
/// file. `length` counts only the bytes the file holds.
struct Record {
  std::uint32_t dataOffset;
  std::uint16_t length;
  std::uint8_t c, h, r, n;
  std::uint8_t density;  ///< 0x00 MFM, 0x40 FM
  std::uint8_t deleted;  ///< 0x10: deleted-data mark
  std::uint8_t status;   ///< 0x00, or 0xB0 for a sector read with an error
};

/// One track index of a laid-out disk.
struct Track {
  std::int32_t first;  ///< its first record in Layout::records
  std::int32_t count;  ///< records the file holds
  bool present;        ///< the container holds the track (it may lack sectors)
  bool cut;            ///< the file ends before some of its records
};

/// A whole disk that is not D88, as the reader serves it: every record in
/// track order, found by position, never by walking the file.
struct Layout {
  Track tracks[d88::kTrackCount];
  Record records[d88::kTrackCount * kMaxTrackRecords];
  std::int32_t recordCount;
  std::uint32_t bytes;  ///< bytes of the file that the disk spans (header included)
  std::int32_t mediaType;
  bool writeProtected;
  char name[d88::kDiskNameSize + 1];
  ContainerProblem problem;
};

/// The first record of track `track` with ID (c, h, r, n), as in D88: null
/// for none, or for a track out of range.
const Record* findRecord(const Layout& layout, std::int32_t track, std::int32_t c, std::int32_t h,
                         std::int32_t r, std::int32_t n);

/// Writes the ID (C, H, R, N) of each record of track `track`, in track
/// order, to `dest`, 4 bytes each, as many as fit in `capacity`. Returns the
/// bytes written; 0 for a track out of range.
std::int32_t trackIds(const Layout& layout, std::int32_t track, std::uint8_t* dest,
                      std::int32_t capacity);

/// Empties `layout`: no track, no record, no problem.
void clear(Layout* layout);

/// Appends one record to track `track` (tracks are filled in ascending
/// order). `nominal` is the sector's length; the file's `fileSize` bytes
/// shorten it, and a record of whose data the file holds nothing is left out
/// and marks the track cut. False when the track is full.
bool addRecord(Layout* layout, std::int32_t track, Record record, std::uint32_t nominal,
               std::uint64_t fileSize);

/// Lays out a disk of uniform tracks whose sectors start at `dataStart`: each
/// track index 2 × C + H that `present` marks (null: all of cylinders ×
/// heads) holds R = 1 … sectors of `sizeCode`, in order; track 0 may have
/// `track0Sectors` of `track0SizeCode` instead. Sets the media byte from the
/// geometry.
void layOutUniform(Layout* layout, std::uint64_t dataStart, std::uint64_t fileSize,
                   std::int32_t cylinders, std::int32_t heads, std::int32_t sectors,
                   std::int32_t sizeCode, std::int32_t track0Sectors, std::int32_t track0SizeCode,
                   const bool* present);

/// The D88 media byte of a disk of this geometry: one-sided 0x30, 2HD 0x20
/// (tracks of 6 KiB and more), 2DD 0x10 (more than 42 cylinders), else 2D 0x00.
std::int32_t mediaByteOf(std::int32_t cylinders, std::int32_t heads, std::uint32_t trackBytes);

/// The size code of sectors of `bytes` bytes (128 << code); -1 for any other size.
std::int32_t sizeCodeOf(std::uint32_t bytes);

}  // namespace laid
