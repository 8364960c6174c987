/*
 * Fills and searches a Layout, in which one flat record array serves the whole disk and a track
 * owns the run of it given by `first` and `count`. A disk is built by clear and then addRecord,
 * called directly or through layOutUniform. Since addRecord appends at the array's end, a track's
 * records must be added together, before those of another track, or its run would take in foreign
 * records. findRecord and trackIds then only read these runs.
 */
#include "laid_tracks.h"

namespace laid {

const Record* findRecord(const Layout& layout, std::int32_t track, std::int32_t c, std::int32_t h,
                         std::int32_t r, std::int32_t n) {
  if (track < 0 || track >= d88::kTrackCount) return nullptr;
  const Track& t = layout.tracks[track];
  // The first record of the ID, as in D88; a track holds at most 64.
  for (std::int32_t k = t.first; k < t.first + t.count; ++k) {
    const Record& record = layout.records[k];
    // Compared as integers, so a value outside 0 to 255 matches no record.
    if (record.c == c && record.h == h && record.r == r && record.n == n) return &record;
  }
  return nullptr;
}

std::int32_t trackIds(const Layout& layout, std::int32_t track, std::uint8_t* dest,
                      std::int32_t capacity) {
  if (track < 0 || track >= d88::kTrackCount) return 0;
  const Track& t = layout.tracks[track];
  std::int32_t total = 0;
  // Only whole IDs are written: a capacity of 10 takes two of them, 8 bytes.
  for (std::int32_t k = t.first; k < t.first + t.count && capacity - total >= d88::kSectorIdSize;
       ++k) {
    const Record& record = layout.records[k];
    dest[total] = record.c;
    dest[total + 1] = record.h;
    dest[total + 2] = record.r;
    dest[total + 3] = record.n;
    total += d88::kSectorIdSize;
  }
  return total;
}

void clear(Layout* layout) {
  // The records themselves stay as they are: with counts of 0 none of them is reached.
  for (Track& track : layout->tracks) track = Track{0, 0, false, false};
  layout->recordCount = 0;
  layout->bytes = 0;
  layout->mediaType = 0;
  layout->writeProtected = false;
  for (char& c : layout->name) c = '\0';
  layout->problem = ContainerProblem::none;
}

bool addRecord(Layout* layout, std::int32_t track, Record record, std::uint32_t nominal,
               std::uint64_t fileSize) {
  // The index is not checked here: callers keep it within 0 to kTrackCount - 1.
  Track& t = layout->tracks[track];
  if (!t.present) t = Track{layout->recordCount, 0, true, false};
  if (t.count == kMaxTrackRecords) return false;
  // Only bytes that are there count: a sector the file cuts is short, one it
  // lacks is missing.
  const std::uint64_t held = record.dataOffset < fileSize ? fileSize - record.dataOffset : 0;
  if (held < nominal) {
    t.cut = true;
    if (layout->problem == ContainerProblem::none) layout->problem = ContainerProblem::cut;
  }
  // A missing sector takes no place in the track but is no failure: false means a full track only.
  if (held == 0) return true;
  // With 100 bytes left of a 256-byte sector, the length is 100.
  record.length = static_cast<std::uint16_t>(held < nominal ? held : nominal);
  layout->records[layout->recordCount++] = record;
  ++t.count;
  return true;
}

std::int32_t mediaByteOf(std::int32_t cylinders, std::int32_t heads, std::uint32_t trackBytes) {
  if (heads < 2) return 0x30;
  // 15 sectors of 512 bytes make 7,680 and give 0x20; 9 make 4,608, so the cylinders decide.
  if (trackBytes >= 6 * 1024) return 0x20;
  return cylinders > 42 ? 0x10 : 0x00;
}

std::int32_t sizeCodeOf(std::uint32_t bytes) {
  for (std::int32_t code = 0; code <= 7; ++code) {
    if (bytes == std::uint32_t{128} << code) return code;
  }
  return -1;
}

void layOutUniform(Layout* layout, std::uint64_t dataStart, std::uint64_t fileSize,
                   std::int32_t cylinders, std::int32_t heads, std::int32_t sectors,
                   std::int32_t sizeCode, std::int32_t track0Sectors, std::int32_t track0SizeCode,
                   const bool* present) {
  const std::uint64_t end = fileSize < kAddressable ? fileSize : kAddressable;
  std::uint64_t offset = dataStart;
  // Cylinders past 81 lie beyond every track index.
  for (std::int32_t c = 0; c < cylinders && 2 * c < d88::kTrackCount; ++c) {
    for (std::int32_t h = 0; h < heads; ++h) {
      const std::int32_t track = 2 * c + h;
      // An absent track takes no bytes in the file, so `offset` stays.
      if (present != nullptr && !present[track]) continue;
      const std::int32_t count = track == 0 ? track0Sectors : sectors;
      const std::int32_t code = track == 0 ? track0SizeCode : sizeCode;
      const std::uint32_t size = std::uint32_t{128} << code;
      layout->tracks[track] = Track{layout->recordCount, 0, true, false};
      for (std::int32_t r = 1; r <= count; ++r, offset += size) {
        // An offset past the end might not fit 32 bits; the value put in its place is beyond `end`
        // too, so addRecord finds no data there.
        const Record record{offset < end ? static_cast<std::uint32_t>(offset) : 0xFFFFFFFFu,
                            0,
                            static_cast<std::uint8_t>(c),
                            static_cast<std::uint8_t>(h),
                            static_cast<std::uint8_t>(r),
                            static_cast<std::uint8_t>(code),
                            0,
                            0,
                            0};
        addRecord(layout, track, record, size, end);
      }
    }
  }
  // The shift multiplies by the sector size: 8 sectors of code 3 give 8 << 10 = 8,192 bytes. Track
  // 0's own shape plays no part.
  layout->mediaType =
      mediaByteOf(cylinders, heads, static_cast<std::uint32_t>(sectors) << (7 + sizeCode));
  layout->bytes = static_cast<std::uint32_t>(offset < end ? offset : end);
}

}  // namespace laid
