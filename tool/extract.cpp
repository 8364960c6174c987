#include "extract.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "disk_image.h"
#include "little_endian.h"
#include "messages.h"
#include "output_name.h"

namespace {

// The disk layout d88unpack understands: two sides, 9 sectors of 512 bytes per
// track, the root directory in 7 sectors from sector 8 of track 0.
constexpr std::int32_t kSectorsPerTrack = 9;
constexpr std::int32_t kSizeCode = 2;
constexpr std::int32_t kDirectoryRecord = 8;
constexpr std::int32_t kDirectorySize = 3584;

constexpr int kEntrySize = 32;
constexpr int kStartByteOffset = 0x16;
constexpr int kStartWordOffset = 0x17;
constexpr int kFileSizeOffset = 0x1C;

// Static buffers: nothing is allocated per image or per file. The directory
// buffer has room for twice the directory, so the scan always meets a zero entry.
constexpr int kDirectoryBufferSize = 2 * kDirectorySize;
constexpr std::int32_t kTransferBufferSize = 0xB4000;
std::uint8_t directoryBuffer[kDirectoryBufferSize];
std::uint8_t transferBuffer[kTransferBufferSize];
char outputName[kOutputNameSize];

// The file-system path of a narrow name, read as the C library reads it in
// fopen: in the system's code page on Windows, unchanged elsewhere.
#ifdef _WIN32
std::filesystem::path nativePath(const char* name) {
  static wchar_t wide[32768];
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 32768) == 0) wide[0] = L'\0';
  return std::filesystem::path(wide);
}
#else
const char* nativePath(const char* name) { return name; }
#endif

// Opens `name` for writing, creating or truncating it, unless it is the image.
// A file created here and now cannot be the image, nor can an existing file of
// another size; only one of the image's size gets the full identity check
// (path, hard link or symbolic link).
std::FILE* openOutput(const ImageFile& image, const char* name) {
#ifndef _WIN32
  if (std::FILE* created = std::fopen(name, "wbx")) return created;
#endif
  std::error_code error;
  const std::uintmax_t existing = std::filesystem::file_size(nativePath(name), error);
  if (error || existing == image.size || image.size == kUnknownSize) {
    if (std::filesystem::equivalent(nativePath(image.path), nativePath(name), error)) {
      return nullptr;
    }
  }
  return std::fopen(name, "wb");
}

bool writeOutput(const ImageFile& image, const char* name, const std::uint8_t* data,
                 std::size_t size) {
  std::FILE* out = openOutput(image, name);
  if (out == nullptr) return false;
  // Unbuffered, the one fwrite is one write: no buffer to allocate, no flush at close.
  std::setvbuf(out, nullptr, _IONBF, 0);
  const bool written = std::fwrite(data, 1, size, out) == size;
  // The close is checked too: some file systems report a failed write only then.
  return std::fclose(out) == 0 && written;
}

}  // namespace

ImageFile imageFile(const char* path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(nativePath(path), error);
  return {path, error ? kUnknownSize : size};
}

Extraction extractFile(const ImageFile& image, const char* name, std::int32_t track,
                       std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n,
                       std::int32_t skip, std::int32_t size) {
  if (skip < 0 || size < 0 || size > kTransferBufferSize - skip) return Extraction::notRead;
  const std::int32_t length = skip + size;
  // Cleared first, so that every byte the image delivers is kept, a short last
  // sector's included, and every byte it does not deliver is zero, never an
  // earlier file's.
  std::memset(transferBuffer, 0, static_cast<std::size_t>(length));
  const std::int32_t total = diskImage.readSectors(track, c, h, r, n, transferBuffer, length);
  if (total == 0) return Extraction::notRead;
  if (!namesFileHere(name)) return Extraction::notInFolder;
  return writeOutput(image, name, transferBuffer + skip, static_cast<std::size_t>(size))
             ? Extraction::written
             : Extraction::writeFailed;
}

bool listAndExtract(const char* imagePath) {
  const ImageFile image = imageFile(imagePath);
  diskImage.setSectorRange(1, kSectorsPerTrack);
  // A short read leaves zeros, so the scan ends there instead of in an earlier image's entries.
  std::memset(directoryBuffer, 0, kDirectorySize);
  diskImage.readSectors(0, 0, 0, kDirectoryRecord, kSizeCode, directoryBuffer, kDirectorySize);

  bool allWritten = true;
  for (int offset = 0; offset < kDirectoryBufferSize; offset += kEntrySize) {
    const std::uint8_t* entry = directoryBuffer + offset;
    if (entry[0] == 0) break;
    buildOutputName(entry, outputName);
    // The start sector is the sum of the two fields, not a 24-bit number.
    const std::int32_t start = entry[kStartByteOffset] + d88::read16le(entry + kStartWordOffset);
    const std::int32_t track = start / kSectorsPerTrack;
    const std::int32_t record = start % kSectorsPerTrack + 1;
    const std::int32_t size = d88::read16le(entry + kFileSizeOffset);
    std::printf("%-12s  TRACK:%02x SECTOR:%02x SIZE:%04x\n", outputName,
                static_cast<unsigned>(track), static_cast<unsigned>(record),
                static_cast<unsigned>(size));
    const Extraction result = extractFile(image, outputName, track, track / 2, track % 2,
                                          record, kSizeCode, 0, size);
    if (result == Extraction::writeFailed) {
      reportWriteFailure(outputName);
      allWritten = false;
    }
  }
  return allWritten;
}
