// Whether the file's first image can be a D88 image, asked before a file
// without another header is taken for D88. It reads the header and one
// record header at most per track entry: no track is walked.
#include "d88_image.h"
#include "little_endian.h"

namespace {

// The smallest header of any D88 variant: 0x20 bytes and 160 track entries.
constexpr std::uint32_t kSmallestHeader = 0x20 + 160 * d88::kTrackEntrySize;
constexpr int kMaxSide = 1;
constexpr int kMaxSizeCode = 7;

}  // namespace

bool D88Image::firstImagePlausible() {
  std::uint8_t header[d88::kImageHeaderSize];
  if (imageCount_ == 0 || readAt(0, header, sizeof header) != sizeof header) {
    return true;  // an empty container
  }
  const std::uint32_t diskSize = d88::read32le(header + d88::kDiskSizeOffset);
  bool anyTrack = false;
  for (int track = 0; diskSize >= kSmallestHeader && track < d88::kTrackCount; ++track) {
    const std::uint32_t entry =
        d88::read32le(header + d88::kTrackTableOffset + track * d88::kTrackEntrySize);
    if (entry == 0) continue;
    anyTrack = true;
    std::uint8_t id[d88::kSectorHeaderSize];
    if (entry < diskSize && readAt(entry, id, sizeof id) == sizeof id &&
        id[d88::kSectorHOffset] <= kMaxSide && id[d88::kSectorNOffset] <= kMaxSizeCode) {
      return true;
    }
  }
  return diskSize >= kSmallestHeader && !anyTrack;
}

bool D88Image::firstImageBlankPastEnd() const {
  const std::uint32_t diskSize = d88::read32le(head_ + d88::kDiskSizeOffset);
  if (fileSize_ < d88::kImageHeaderSize || diskSize <= fileSize_) return false;
  for (int track = 0; track < d88::kTrackCount; ++track) {
    if (d88::read32le(head_ + d88::kTrackTableOffset + track * d88::kTrackEntrySize) != 0) return false;
  }
  return true;
}
