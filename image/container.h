// The containers the reader tells apart by content, and what it reports of
// the container of the file it has open.
#pragma once

#include <cstdint>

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
  cut,           ///< the file ends before the last sector its header (or geometry) holds
  badSizeCode,   ///< an NFD slot has a size code above 7: it and the slots after it are unread
  unknownMedia,  ///< a DIM media type whose geometry is unknown: no image (detail: the type)
  longerThanGeometry,    ///< a headerless file longer than the geometry given: its part is read
  cylindersPastTheLast,  ///< an FDI file of more than 82 cylinders: those past the 82nd are not
                         ///< read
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

/// The name that -v and --json give `container`, and --container= takes:
/// d88, fdi, nfd, dim, raw; "none".
const char* containerName(Container container);

/// The container whose containerName `name` is, in any case of its ASCII
/// letters (--container=); false for none.
bool containerNamed(const char* name, Container* container);

/// The container's name in the -L line and in messages: D88, FDI, NFD, DIM,
/// headerless; "D88" for none.
const char* containerTitle(Container container);
