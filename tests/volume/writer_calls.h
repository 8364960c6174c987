// The writers' functions as the tests call them: each system's row of the
// writers' registry, as d88pack takes it, with names as strings and bytes as
// vectors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d88_builder.h"
#include "fat_writing.h"
#include "sector_store.h"
#include "volume.h"

namespace fixture {

/// writing::Outcome (Written, fat_writing.h, is writing::Status value for value).
struct WriteOutcome {
  Written status;
  std::uint64_t needed;
  std::uint64_t free;
};

/// writing::FileKind, value for value.
enum class Kind { binary, program, ascii };

/// writing::NewFile, its name already encoded.
struct FileToWrite {
  std::string name;
  Bytes bytes;
  Kind kind = Kind::binary;
  bool hasLoad = false;
  std::uint16_t load = 0;
  bool hasExec = false;
  std::uint16_t exec = 0;
};

/// writing::Media.
struct MediaShape {
  std::string name;
  int cylinders, heads, sectors, sectorBytes;
  std::uint8_t mediaType;
};

/// The media the writer of `system` takes.
std::vector<MediaShape> mediaOf(FileSystem system);

bool formatDisk(FileSystem system, store::SectorStore* sectors, const MediaShape& media);
WriteOutcome addFile(FileSystem system, store::SectorStore* sectors, const FileToWrite& file,
                     bool replace);
WriteOutcome deleteFile(FileSystem system, store::SectorStore* sectors, const std::string& name);
/// The stored name of `utf8` into `out`, or why there is none.
Written encodeName(FileSystem system, const char* utf8, std::string* out);

}  // namespace fixture
