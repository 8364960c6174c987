#include "d88_plausible.h"

#include "d88_format.h"
#include "little_endian.h"

namespace d88 {

namespace {

// The smallest header of any D88 variant: 0x20 bytes and 160 track entries.
constexpr std::uint32_t kSmallestHeader = 0x20 + 160 * d88::kTrackEntrySize;
constexpr int kMaxSide = 1;
constexpr int kMaxSizeCode = 7;

// The media bytes D88 defines: 2D, 2DD, 2HD, 1D, 1DD.
bool knownMedia(std::uint8_t media) {
  return media == 0x00 || media == 0x10 || media == 0x20 || media == 0x30 || media == 0x40;
}

}  // namespace

bool firstImagePlausible(const ByteSource& file) {
  const auto readAt = [&file](std::int64_t offset, void* dest, std::size_t size) {
    return file.read(file.context, offset, dest, size);
  };
  std::uint8_t header[d88::kImageHeaderSize];
  if (readAt(0, header, sizeof header) != sizeof header) {
    return true;  // an empty container
  }
  const std::uint8_t protect = header[d88::kWriteProtectOffset];
  if ((protect != 0 && protect != d88::kWriteProtected) ||
      !knownMedia(header[d88::kMediaTypeOffset])) {
    return false;
  }
  const std::uint32_t diskSize = d88::read32le(header + d88::kDiskSizeOffset);
  if (diskSize < kSmallestHeader) return false;
  // The table ends where the first track begins (a header of 160 entries is
  // followed by its first record); every entry in it lies past the smallest
  // header, within the disk size and not before the one above it.
  std::uint32_t first = 0, last = 0, next = diskSize;
  for (int track = 0; track < d88::kTrackCount; ++track) {
    const std::uint32_t at =
        d88::kTrackTableOffset + static_cast<std::uint32_t>(track) * d88::kTrackEntrySize;
    if (first != 0 && at >= first) break;
    const std::uint32_t entry = d88::read32le(header + at);
    if (entry == 0) continue;
    if (entry < kSmallestHeader || entry > diskSize || entry < last) return false;
    if (first == 0) first = entry;
    if (entry > first && next == diskSize) next = entry;
    last = entry;
  }
  if (first == 0) return true;  // a blank disk: no track
  // Some entry leads, inside the file, to a record header that can be one:
  // side 0 or 1, a size code of at most 7.
  bool anyRecord = false;
  for (int track = 0; !anyRecord && track < d88::kTrackCount; ++track) {
    const std::uint32_t entry =
        d88::read32le(header + d88::kTrackTableOffset + track * d88::kTrackEntrySize);
    std::uint8_t id[d88::kSectorHeaderSize];
    anyRecord = entry != 0 && entry < diskSize && readAt(entry, id, sizeof id) == sizeof id &&
                id[d88::kSectorHOffset] <= kMaxSide && id[d88::kSectorNOffset] <= kMaxSizeCode;
  }
  if (!anyRecord) return false;
  // The first track's records that the file holds, up to the next track's
  // start, agree on their count, which is not 0.
  std::uint16_t count = 0;
  std::int64_t offset = first;
  for (int k = 0; k == 0 || k < count; ++k) {
    std::uint8_t id[d88::kSectorHeaderSize];
    if (offset + d88::kSectorHeaderSize > std::int64_t{next})
      return k > 0;                                         // none before the next track
    if (readAt(offset, id, sizeof id) != sizeof id) break;  // the file ends within the track
    const std::uint16_t records = d88::read16le(id + d88::kRecordCountOffset);
    if (records == 0 || (k > 0 && records != count)) return false;
    count = records;
    offset += d88::kSectorHeaderSize + d88::read16le(id + d88::kDataLengthOffset);
  }
  return true;
}

bool firstImagePastReach(const std::uint8_t* head, std::uint64_t fileSize) {
  const std::uint32_t diskSize = d88::read32le(head + d88::kDiskSizeOffset);
  if (fileSize < d88::kImageHeaderSize || diskSize <= fileSize) return false;
  // More than twice the file: no D88 file cut short claims so much.
  if (diskSize > 2 * fileSize) return true;
  for (int track = 0; track < d88::kTrackCount; ++track) {
    if (d88::read32le(head + d88::kTrackTableOffset + track * d88::kTrackEntrySize) != 0)
      return false;
  }
  return true;
}

}  // namespace d88
