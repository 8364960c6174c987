#include "flat.h"

#include <cstring>

#include "d88_format.h"
#include "d88_image.h"
#include "dos_name.h"
#include "flat_layout.h"
#include "little_endian.h"

namespace {

using namespace flat_layout;

bool isShiftJisLead(std::uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isShiftJisTrail(std::uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

}  // namespace

bool mountFlat(D88Image& reader, FlatVolume* volume) {
  reader.setSectorRange(1, kSectorsPerTrack);
  // A short read leaves zeros, so the scan ends there instead of in an earlier image's entries.
  std::memset(volume->directory, 0, sizeof volume->directory);
  volume->whole = reader.readSectors(0, 0, 0, kDirectoryRecord, kSizeCode, volume->directory,
                                     kDirectorySize) == kDirectorySize;
  volume->next = 0;
  std::int32_t tracks = d88::kTrackCount;
  while (tracks > 0 && !reader.trackPresent(tracks - 1)) --tracks;
  volume->sectors = tracks * kSectorsPerTrack;
  return true;
}

bool plausibleFlatEntry(const std::uint8_t* raw, std::int32_t sectors) {
  for (int k = 0; k < kNameBytes; ++k) {
    const std::uint8_t c = raw[k];
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF)) continue;
    if (!isShiftJisLead(c) || k + 1 == kNameBytes || !isShiftJisTrail(raw[k + 1])) return false;
    ++k;
  }
  const std::uint32_t start = startOf(raw);
  const std::uint32_t length = lengthOf(raw);
  const auto limit = static_cast<std::uint32_t>(sectors);
  return start < limit && length <= limit - start;
}

bool holdsFlatDirectory(const FlatVolume& volume) {
  if (!volume.whole) return false;
  bool varied = false;
  for (int k = 1; k < kDirectorySize && !varied; ++k)
    varied = volume.directory[k] != volume.directory[0];
  if (!varied) return false;
  // The entries the walk gives: up to the first whose first byte is 0; at least one.
  int at = 0;
  for (; at < kDirectorySize && volume.directory[at] != 0; at += kEntrySize) {
    if (!plausibleFlatEntry(volume.directory + at, volume.sectors)) return false;
  }
  return at > 0;
}

WalkStep nextFlatEntry(FlatVolume& volume, VolumeEntry* entry) {
  if (volume.next >= static_cast<int>(sizeof volume.directory)) return WalkStep::end;
  const std::uint8_t* raw = volume.directory + volume.next;
  if (raw[0] == 0) return WalkStep::end;
  volume.next += kEntrySize;
  *entry = VolumeEntry{};
  buildOutputName(raw, entry->name);
  std::memcpy(entry->nameBytes, raw, kNameBytes);
  entry->nameByteCount = kNameBytes;
  entry->attributes = raw[kAttributesOffset];
  const std::uint32_t start = startOf(raw);
  entry->track = static_cast<std::int32_t>(start / kSectorsPerTrack);
  entry->sector = static_cast<std::int32_t>(start % kSectorsPerTrack + 1);
  entry->size = d88::read16le(raw + kFileSizeOffset);
  entry->time = -1;
  entry->start = start;
  entry->length = entry->size;
  return WalkStep::entry;
}

void startFlatRead(const VolumeEntry& entry, EntryCursor* cursor) {
  *cursor = EntryCursor{};
  cursor->next = entry.start;
  cursor->left = entry.length;
  cursor->nothing = entry.length == 0;  // a file of size 0 is never made
}

std::int32_t readFlat(D88Image& reader, EntryCursor* cursor, std::uint8_t* dest) {
  if (cursor->left == 0) return 0;
  const auto length = static_cast<std::int32_t>(cursor->left);
  const auto track = static_cast<std::int32_t>(cursor->next / kSectorsPerTrack);
  const auto record = static_cast<std::int32_t>(cursor->next % kSectorsPerTrack + 1);
  cursor->left = 0;
  reader.setSectorRange(1, kSectorsPerTrack);
  const std::int32_t total =
      reader.readSectors(track, track / 2, track % 2, record, kSizeCode, dest, length);
  cursor->damaged = total < length;
  if (total == 0 && reader.copiedByLastRead() == 0) {
    cursor->nothing = true;  // its first sector is absent: no file, and damaged
    return 0;
  }
  // Every byte the image delivered is kept, those of a short sector where the
  // run broke off included; every byte it did not deliver is zero.
  const std::int32_t delivered = total < length ? total + reader.copiedByLastRead() : total;
  std::memset(dest + delivered, 0, static_cast<std::size_t>(length - delivered));
  return length;
}
