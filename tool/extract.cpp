#include "extract.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "disk_image.h"
#include "file_system.h"
#include "little_endian.h"
#include "messages.h"
#include "listing.h"
#include "name_pattern.h"
#include "output_file.h"
#include "output_name.h"
#include "shift_jis.h"

namespace {

// The disk layout d88unpack understands: two sides, 9 sectors of 512 bytes per
// track, the root directory in 7 sectors from sector 8 of track 0.
constexpr std::int32_t kSectorsPerTrack = 9;
constexpr std::int32_t kSizeCode = 2;
constexpr std::int32_t kDirectoryRecord = 8;
constexpr std::int32_t kDirectorySize = 3584;

constexpr int kEntrySize = 32;
constexpr int kAttributesOffset = 0x0B;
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
char decodedName[decodedSize(kOutputNameSize - 1)];  // the name in UTF-8, with -u

}  // namespace

ImageFile imageFile(const char* path) {
  std::uintmax_t size = 0;
  if (path == nullptr) return {nullptr, kUnknownSize};
  return {path, fileSize(path, false, &size) ? size : kUnknownSize};
}

bool selectsName(NameSelection* names, const char* name, bool utf8) {
  if (names == nullptr || names->count == 0) return true;
  bool selected = false;
  for (int k = 0; k < names->count; ++k) {
    const char* text = utf8 ? commandLineUtf8(names->patterns[k]) : names->patterns[k];
    if (!matchesPattern(text, name, utf8)) continue;
    selected = true;
    if (k >= names->matched) {
      std::rotate(names->patterns + names->matched, names->patterns + k, names->patterns + k + 1);
      ++names->matched;
    }
  }
  return selected;
}

Extraction extractFile(const Extractor& run, const OutputFolder& folder, const char* name,
                       std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                       std::int32_t n, std::int32_t skip, std::int32_t size) {
  if (run.sink == Sink::nowhere) return Extraction::listed;
  if (skip < 0 || size < 0 || size > kTransferBufferSize - skip) return Extraction::notRead;
  const std::int32_t length = skip + size;
  const std::int32_t total = diskImage.readSectors(track, c, h, r, n, transferBuffer, length);
  if (total == 0) return Extraction::notRead;
  // Every byte the image delivered is kept, those of a short sector where the
  // run broke off included; every byte it did not deliver is zero, never an
  // earlier file's.
  const std::int32_t delivered = total < length ? total + diskImage.copiedByLastRead() : total;
  std::memset(transferBuffer + delivered, 0, static_cast<std::size_t>(length - delivered));
  const std::uint8_t* data = transferBuffer + skip;
  const auto bytes = static_cast<std::size_t>(size);
  if (!mayWriteName(run, name)) return Extraction::notInFolder;
  if (run.sink == Sink::files && !folder.usable) {
    return Extraction::writeFailed;  // reported once, for the folder
  }
  OutputFile out;
  const Extraction opened = beginOutput(run, pathIn(folder, name), &out);
  if (opened != Extraction::written) return opened;
  writeOutput(&out, data, bytes);
  return endOutput(run, &out);
}

bool listAndExtract(const Extractor& run, const OutputFolder& folder, int disk) {
  diskImage.setSectorRange(1, kSectorsPerTrack);
  // A short read leaves zeros, so the scan ends there instead of in an earlier image's entries.
  std::memset(directoryBuffer, 0, kDirectorySize);
  diskImage.readSectors(0, 0, 0, kDirectoryRecord, kSizeCode, directoryBuffer, kDirectorySize);
  const MessageEncoding encoding = messageEncoding(run.utf8);
  const bool listing = run.sink != Sink::standardOutput;

  bool allWritten = true;
  for (int offset = 0; offset < kDirectoryBufferSize; offset += kEntrySize) {
    const std::uint8_t* entry = directoryBuffer + offset;
    if (entry[0] == 0) break;
    buildOutputName(entry, outputName);
    // With -u the name is decoded, and every later rule looks at the decoded name.
    int columns = 0;
    const char* name = shownName(outputName, run.utf8, decodedName, sizeof decodedName, &columns);
    if (!selectsName(run.names, name, run.utf8)) continue;
    // The start sector is the sum of the two fields, not a 24-bit number.
    const std::int32_t start = entry[kStartByteOffset] + d88::read16le(entry + kStartWordOffset);
    const std::int32_t track = start / kSectorsPerTrack;
    const std::int32_t record = start % kSectorsPerTrack + 1;
    const std::int32_t size = d88::read16le(entry + kFileSizeOffset);
    const ListedEntry listed{disk,   offset / kEntrySize + 1,
                             name,   columns,
                             entry,  entry[kAttributesOffset],
                             track,  record,
                             static_cast<std::uint32_t>(size), false,
                             false};
    if (listing && !run.json) printEntryLine(listed);
    const Extraction result =
        extractFile(run, folder, name, track, track / 2, track % 2, record, kSizeCode, 0, size);
    if (listing && run.json) printEntryJson(listed, result, run.utf8);
    if (result == Extraction::writeFailed) {
      if (folder.usable) reportWriteFailure(pathIn(folder, name), encoding);
      allWritten = false;
    }
  }
  return allWritten;
}
