// The file systems d88pack writes, one row each, as the reading registry
// (volume.h) has one for each that d88unpack reads: its media, how it
// formats a blank disk, puts a file in, takes one out, and encodes a name.
// Plugging a writer in is its module in volume/ and its row here.
#pragma once

#include <cstdint>

#include "sector_store.h"
#include "stored_file.h"
#include "volume.h"
#include "volume_write.h"

/// The most bytes of a name as any writer's encoder gives it.
constexpr int kMaxStoredNameSize = 1024;

struct WriterRow {
  FileSystem system;
  const writing::Media* medias;  ///< what --media takes for it
  int mediaCount;
  int defaultMedia;  ///< the media without --media, an index into `medias`
  /// Formats a blank disk of `media` into `store`, which holds no record yet
  /// (its name and media byte set): lays its tracks and writes its structures.
  bool (*format)(store::SectorStore* store, const writing::Media& media, const char* label);
  /// Puts a file on the volume; an existing name is replaced when `replace`.
  writing::Outcome (*add)(store::SectorStore* store, const writing::NewFile& file, bool replace);
  /// Removes the file of the stored name `name`.
  writing::Outcome (*remove)(store::SectorStore* store, const std::uint8_t* name, int length);
  /// Encodes a name given in UTF-8 into the volume's bytes (kMaxStoredNameSize
  /// of room), refusing one that does not fit or holds a character it cannot store.
  writing::Status (*encodeName)(const char* utf8, std::uint8_t* out, int* length);
  /// Makes a folder of the stored name `name` with modification time
  /// `modified` (seconds since 1970, -1 for now); null where the volume has
  /// no folders (a FILE that is a folder is then refused).
  writing::Outcome (*addFolder)(store::SectorStore* store, const std::uint8_t* name, int length,
                                std::int64_t modified);
  /// How a message names the limit of its names: "8.3", "6.3", ...
  const char* nameLimit;
  /// Names and paths are UTF-8 as given (FAT's long names); else one byte
  /// of the volume's encoding a character (the Disk BASICs, JIS X 0201).
  bool utf8Names;
  /// The bytes `file` is stored as (a head, CR LF line ends, a tail), as
  /// `add` writes them; null where a file is stored as it is.
  writing::Status (*storedForm)(const writing::NewFile& file, writing::StoredFile* stored);
  /// The reader gives a file to the end of its last sector of this many
  /// bytes (zeros past its stored bytes, as `add` writes them, and one
  /// sector for a file of none); 0 where it gives the stored size exactly.
  std::uint32_t readBackUnit;
  /// True when no two of the volume's files or folders share a cluster, so
  /// that freeing one's chain frees no other's; asked once of a disk that is
  /// to be changed. Null where `add` and `remove` check it themselves, or
  /// where files hold no chains (flat).
  bool (*clustersHeldOnce)(store::SectorStore* store);
};

/// The row of `system`; null when this build writes no such volume.
const WriterRow* writerOf(FileSystem system);

/// The media of `row` that `name` names, in any case of its ASCII letters; null for none.
const writing::Media* mediaNamed(const WriterRow& row, const char* name);
