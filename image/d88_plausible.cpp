#include "d88_plausible.h"

#include "d88_format.h"
#include "d88_image.h"

namespace {

// The smallest header of any D88 variant: 0x20 bytes and 160 track entries.
constexpr std::uint32_t kSmallestHeader = 0x20 + 160 * d88::kTrackEntrySize;
constexpr int kMaxSide = 1;
constexpr int kMaxSizeCode = 7;

}  // namespace

bool isPlausibleD88(D88Image& reader) {
  if (reader.imageCount() == 0 || !reader.selectImage(0)) return true;  // an empty container
  const std::uint32_t diskSize = reader.diskSize();
  bool plausible = diskSize >= kSmallestHeader;
  bool anyTrack = false;
  bool anyRecord = false;
  for (std::int32_t track = 0; plausible && !anyRecord && track < d88::kTrackCount; ++track) {
    const std::uint32_t entry = reader.trackTableEntry(track);
    if (entry == 0) continue;
    anyTrack = true;
    std::uint8_t id[d88::kSectorIdSize];
    anyRecord = entry < diskSize && reader.readTrackIds(track, id, sizeof id) == sizeof id &&
                id[1] <= kMaxSide && id[3] <= kMaxSizeCode;
  }
  reader.selectImage(-1);
  return plausible && (!anyTrack || anyRecord);
}
