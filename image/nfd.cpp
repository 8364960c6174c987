/*
 * Recognises an NFD file and turns its slot table into a Layout. Slots carry no data offsets, so
 * layOutNfd adds up the sector sizes in table order, and one unknown size leaves the rest without
 * a place. The layout must come in cleared, because the name's end and the absence of a problem
 * are taken from it.
 */
#include "nfd.h"

#include <cstring>

#include "little_endian.h"

namespace nfd {

static_assert(kTableEnd == laid::kHeadBytes, "the reader reads the whole table");

namespace {

constexpr char kSignature[kSignatureSize] = "T98FDDIMAGE.R0";  // and its zero byte

// Slot fields.
constexpr int kC = 0, kH = 1, kR = 2, kN = 3, kMfm = 4, kDdam = 5, kStatus = 6;

}  // namespace

bool isNfd(const std::uint8_t* head, std::int32_t available) {
  return available >= kSignatureSize && std::memcmp(head, kSignature, kSignatureSize) == 0;
}

void layOutNfd(const std::uint8_t* head, std::uint64_t fileSize, laid::Layout* layout) {
  const std::uint64_t end = fileSize < laid::kAddressable ? fileSize : laid::kAddressable;
  std::uint64_t offset = d88::read32le(head + kHeaderSizeOffset);
  std::int32_t lastTrack = -1;
  std::uint32_t trackBytes = 0;
  for (std::int32_t track = 0; track < kTracks; ++track) {
    std::uint32_t bytes = 0;
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
      const std::int32_t at = kTableOffset + (track * kSlots + slot) * kSlotSize;
      // Needed because the zeros past the file's end do not look empty: they would pass for
      // 128-byte sectors.
      if (static_cast<std::uint64_t>(at) + kSlotSize > fileSize) {
        // The table is cut by the file's end: its slots from here on are unknown.
        if (layout->problem == ContainerProblem::none) layout->problem = ContainerProblem::cut;
        // Ends the outer loop, as the break leaves only the inner one.
        track = kTracks;
        break;
      }
      const std::uint8_t* s = head + at;
      if (s[kC] == kEmptySlot) continue;
      if (s[kN] > kMaxSizeCode) {
        // Replaces a cut that addRecord may have noted before.
        layout->problem = ContainerProblem::badSizeCode;
        track = kTracks;  // no later slot's data can be placed
        break;
      }
      const std::uint32_t size = std::uint32_t{128} << s[kN];
      const laid::Record record{
          offset < end ? static_cast<std::uint32_t>(offset) : 0xFFFFFFFFu,
          0,
          s[kC],
          s[kH],
          s[kR],
          s[kN],
          static_cast<std::uint8_t>(s[kMfm] != 0 ? 0x00 : d88::kSingleDensity),
          static_cast<std::uint8_t>(s[kDdam] != 0 ? d88::kDeletedData : 0),
          static_cast<std::uint8_t>(s[kStatus] != 0 ? 0xB0 : 0)};
      laid::addRecord(layout, track, record, size, end);
      // Advances even when the file lacks the data, so later slots keep their places.
      offset += size;
      bytes += size;
      lastTrack = track;
    }
    // The largest track decides the media, so a smaller track 0 does not hide a 2HD disk.
    if (bytes > trackBytes) trackBytes = bytes;
  }
  layout->bytes = static_cast<std::uint32_t>(offset < end ? offset : end);
  layout->writeProtected = head[kProtectOffset] != 0;
  const std::int32_t heads = head[kHeadsOffset] == 1 ? 1 : 2;
  // Track 153 as the last gives 77 cylinders; with no record, -1 / 2 is 0 and gives 1.
  layout->mediaType = laid::mediaByteOf(lastTrack / 2 + 1, heads, trackBytes);
  for (int k = 0; k < d88::kDiskNameSize && head[kCommentOffset + k] != 0; ++k) {
    layout->name[k] = static_cast<char>(head[kCommentOffset + k]);
  }
}

}  // namespace nfd
