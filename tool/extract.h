// Listing of a disk's root directory and extraction of its files.
#pragma once

#include <cstdint>

#include "options.h"

/// What became of one entry's file.
enum class Extraction {
  written,      ///< its bytes went where the run sends them
  notRead,      ///< nothing could be read (size 0, start unreadable): no file touched
  notInFolder,  ///< the name names no file in the folder: no file touched
  kept,         ///< -n: a file of that name exists and was left as it is
  writeFailed,  ///< the file could not be created, written or closed, or is the image
  listed,       ///< -l: listed only, nothing read
};

/// The image file being read, as the guard against writing over it knows it.
struct ImageFile {
  const char* path;     ///< null for an image read from standard input
  std::uintmax_t size;  ///< kUnknownSize when it could not be read
};
constexpr std::uintmax_t kUnknownSize = UINTMAX_MAX;

/// The image file at `path` (null: standard input), with its size as it is now.
ImageFile imageFile(const char* path);

/// The folder that receives an image's files: a path prefix ("" for the
/// current folder, else ending in a slash), and whether it could be made.
constexpr int kFolderPathSize = kMaxDirectoryLength + 8;
/// Room for the path of an entry below that folder: a FAT volume's folders
/// nest at most kMaxFolderDepth deep, each name decoded with -u.
constexpr int kMaxFolderDepth = 32;
constexpr int kMaxEntryPathSize = (kMaxFolderDepth + 1) * (3 * 12 + 1) + 1;
struct OutputFolder {
  char path[kFolderPathSize];
  bool usable;
};

/// The NAME patterns of a run. The patterns that have matched an entry are
/// moved to the front, keeping their order, so that those that never matched
/// stay in the order given: patterns[matched..count).
struct NameSelection {
  char** patterns;
  int count;
  int matched;
};

/// What the walk over an image does with each entry, made once per run.
struct Extractor {
  Sink sink;
  bool noClobber;
  ImageFile image;
  NameSelection* names;  ///< no pattern: every entry is selected
  bool utf8;             ///< -u: names decoded into UTF-8, paths and patterns in UTF-8
  bool json;             ///< --json: JSON lines instead of the listing
};

/// True when `name` is selected: there are no patterns, or one matches it.
/// With `utf8` the patterns and `name` are taken as UTF-8.
bool selectsName(NameSelection* names, const char* name, bool utf8);

/// Reads `skip` + `size` bytes from sector (c, h, r, n) of track `track` on,
/// and sends `size` of them, from `skip` on, where `run` sends files: the file
/// `name` in `folder`, standard output, or nowhere. Bytes the image did not
/// deliver are zero. Never writes to the image file, under whatever name it
/// is reached.
Extraction extractFile(const Extractor& run, const OutputFolder& folder, const char* name,
                       std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                       std::int32_t n, std::int32_t skip, std::int32_t size);

/// Prints one line per selected root-directory entry of the current image,
/// image number `disk` (none with -O), and extracts each entry's file into
/// `folder`. Reports each file that could not be written; returns false when
/// there was any.
bool listAndExtract(const Extractor& run, const OutputFolder& folder, int disk);
