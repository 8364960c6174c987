// The containers the reader tells apart by content, and the records of a
// disk whose container is not D88, laid out once when its image is selected.
#pragma once

#include <cstdint>

#include "d88_format.h"

/// What holds the disks of the file the reader has open.
enum class Container : std::uint8_t {
  none,  ///< nothing the reader recognizes (its bytes are still indexed as D88)
  d88,   ///< D88: up to 64 images, each with its own header and record headers
  fdi,   ///< FDI (Anex86): a header, then every sector of one geometry
  nfd,   ///< NFD r0 (T98-Next): a header with a table of every record, then their data
  dim,   ///< DIM: a media type and a map of the tracks present, then their sectors
  raw,   ///< headerless: every sector of a known geometry (by the file's size or as given)
};

/// What the reader found wrong with the container as a whole.
enum class ContainerProblem : std::uint8_t {
  none,
  cut,                ///< the file ends before the last sector its header (or geometry) holds
  badSizeCode,        ///< an NFD slot has a size code above 7: it and the slots after it are unread
  unknownMedia,       ///< a DIM media type whose geometry is unknown: no image (detail: the type)
  longerThanGeometry, ///< a headerless file longer than the geometry given: its part is read
  cylindersPastTheLast,  ///< an FDI file of more than 82 cylinders: those past the 82nd are not read
};

/// A known archive or compressed file, told by its signature: no disk image,
/// named so that the user knows what to unpack first.
enum class Archive : std::uint8_t {
  none,
  zip,
  lzh,
  sevenZip,
  rar,
  cab,
  tar,
  gzip,
  bzip2,
  xz,
  zstd,
};

/// A headerless file's geometry as the user gives it: sectors R = 1 … sectors,
/// each `sectorSize` bytes, in order cylinder, head, R.
struct DiskGeometry {
  std::int32_t cylinders;   ///< 1 to 82
  std::int32_t heads;       ///< 1 or 2
  std::int32_t sectors;     ///< per track, 1 to 64
  std::int32_t sectorSize;  ///< 128, 256, … 16384
};

/// The name that -v and --json give `container`: d88, fdi, nfd, dim, raw; "none".
const char* containerName(Container container);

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
  std::uint32_t bytes;   ///< bytes of the file that the disk spans (header included)
  std::int32_t mediaType;
  bool writeProtected;
  char name[d88::kDiskNameSize + 1];
  ContainerProblem problem;
};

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
