// How the flat layout lies on its disk: tracks of 9 sectors of 512 bytes,
// the directory's 7 sectors from sector 8 of track 0, a directory entry's
// fields. The reader and the writer both take them from here, so they cannot
// drift apart.
#pragma once

#include <cstdint>

#include "little_endian.h"

namespace flat_layout {

/// A track's sectors, their size code and their bytes.
constexpr std::int32_t kSectorsPerTrack = 9;
constexpr std::int32_t kSizeCode = 2;
constexpr std::int32_t kSectorSize = 512;

/// The directory: its first logical sector (track index × 9 + R - 1; R 8 of
/// track 0), its sectors and its bytes.
constexpr std::int32_t kDirectoryStart = 7;
constexpr std::int32_t kDirectoryRecord = kDirectoryStart + 1;
constexpr std::int32_t kDirectorySectors = 7;
constexpr std::int32_t kDirectorySize = kDirectorySectors * kSectorSize;

/// A directory entry's size and fields, by offset: the name and extension
/// (11 bytes), the attribute byte, the start sector's two parts and the size.
constexpr int kEntrySize = 32;
constexpr int kEntries = kDirectorySize / kEntrySize;
constexpr int kNameSize = 8;
constexpr int kExtensionSize = 3;
constexpr int kNameBytes = kNameSize + kExtensionSize;
constexpr int kAttributesOffset = 0x0B;
constexpr int kStartByteOffset = 0x16;
constexpr int kStartWordOffset = 0x17;
constexpr int kFileSizeOffset = 0x1C;

/// The start sector of the entry `raw`: the sum of the two fields, not a 24-bit number.
inline std::uint32_t startOf(const std::uint8_t* raw) {
  return raw[kStartByteOffset] + std::uint32_t{d88::read16le(raw + kStartWordOffset)};
}

/// The sectors the file of the entry `raw` takes: its size, rounded up.
inline std::uint32_t lengthOf(const std::uint8_t* raw) {
  return (d88::read16le(raw + kFileSizeOffset) + kSectorSize - 1u) / kSectorSize;
}

}  // namespace flat_layout
