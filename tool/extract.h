// Listing of a disk's root directory and extraction of its files.
#pragma once

#include <cstdint>

/// What became of one entry's file.
enum class Extraction {
  written,      ///< the file holds the entry's data
  notRead,      ///< nothing could be read (size 0, start unreadable): no file touched
  notInFolder,  ///< the name names no file in the current folder: no file touched
  writeFailed,  ///< the file could not be created, written or closed, or is the image
};

/// Reads `skip` + `size` bytes from sector (c, h, r, n) of track `track` on,
/// and writes `size` of them, from `skip` on, to the file `name` in the current
/// folder. Bytes the image did not deliver are written as zero. Never writes to
/// the file at `imagePath`, under whatever name it is reached.
Extraction extractFile(const char* imagePath, const char* name, std::int32_t track,
                       std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n,
                       std::int32_t skip, std::int32_t size);

/// Prints one line per root-directory entry of the current image and extracts
/// each entry's file. Reports each file that could not be written; returns
/// false when there was any.
bool listAndExtract(const char* imagePath);
