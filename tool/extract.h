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

/// The image file being read, as the guard against writing over it knows it.
struct ImageFile {
  const char* path;
  std::uintmax_t size;  ///< kUnknownSize when it could not be read
};
constexpr std::uintmax_t kUnknownSize = UINTMAX_MAX;

/// The image file at `path`, with its size as it is now.
ImageFile imageFile(const char* path);

/// Reads `skip` + `size` bytes from sector (c, h, r, n) of track `track` on,
/// and writes `size` of them, from `skip` on, to the file `name` in the current
/// folder. Bytes the image did not deliver are written as zero. Never writes to
/// the file `image`, under whatever name it is reached.
Extraction extractFile(const ImageFile& image, const char* name, std::int32_t track,
                       std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n,
                       std::int32_t skip, std::int32_t size);

/// Prints one line per root-directory entry of the current image and extracts
/// each entry's file. Reports each file that could not be written; returns
/// false when there was any.
bool listAndExtract(const char* imagePath);
