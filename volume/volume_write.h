// What the writers of the file systems share: the media a blank disk is
// formatted as, the file to store, and why a change was not made. Each file
// system's writer works on a sector store (image/sector_store.h) and changes
// only the sectors its change needs, so that every other byte of the disk
// stays as it was.
#pragma once

#include <cstdint>

#include "sector_store.h"

namespace writing {

/// A media as --media names it, with the geometry a blank disk gets.
struct Media {
  const char* name;  ///< "2d", "2hd", "1440", ...
  std::int32_t cylinders;
  std::int32_t heads;
  std::int32_t sectors;      ///< per track
  std::int32_t sectorBytes;  ///< 128, 256, 512 or 1024
  std::uint8_t mediaType;    ///< the D88 header's media byte
};

/// What kind of file a Disk BASIC's directory says it is (--kind).
enum class FileKind : std::uint8_t { binary, program, ascii };

/// One file to put on a volume, its name already in the volume's encoding.
struct NewFile {
  const std::uint8_t* name;  ///< the stored name, "NAME.EXT" with its dot where it has one
  std::int32_t nameLength;
  const std::uint8_t* bytes;
  std::uint32_t size;
  FileKind kind;
  bool hasLoad;  ///< --load given
  std::uint16_t load;
  bool hasExec;  ///< --exec given
  std::uint16_t exec;
  std::int64_t modified;  ///< seconds since 1970 of its source (FAT's time stamp); -1 for none
};

/// Why a change was not made; `done` when it was.
enum class Status : std::uint8_t {
  done,
  noRoom,          ///< the volume's free clusters or directory entries are too few
  nameDoesNotFit,  ///< longer than the volume's names (see nameLimit)
  badCharacter,    ///< a character the volume cannot store
  exists,          ///< the name is taken, and replacing was not asked
  notFound,        ///< no entry of that name to delete
  damaged,         ///< the volume is one the reader calls damaged: nothing is written
  notAllowed,      ///< --load, --exec or --kind where the volume keeps no such thing
};

/// What a change did, with the figures its message needs.
struct Outcome {
  Status status;
  std::uint64_t needed;  ///< noRoom: the bytes the file takes on the volume
  std::uint64_t free;    ///< noRoom: the bytes free on the volume
};

}  // namespace writing
