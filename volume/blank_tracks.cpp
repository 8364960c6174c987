/*
 * Fills a sector store with the uniform records of a blank disk, in order of cylinder, side and
 * sector.
 */
#include "blank_tracks.h"

// Rounds up to the next size: 300 bytes give code 2, for 512. The code stops at 7.
std::uint8_t sizeCodeOfBytes(std::int32_t bytes) {
  std::uint8_t code = 0;
  while ((128 << code) < bytes && code < 7) ++code;
  return code;
}

bool layBlankTracks(store::SectorStore* store, const writing::Media& media, std::uint8_t fillByte) {
  const std::uint8_t n = sizeCodeOfBytes(media.sectorBytes);
  for (std::int32_t c = 0; c < media.cylinders; ++c) {
    for (std::int32_t h = 0; h < media.heads; ++h) {
      const std::int32_t track = c * 2 + h;
      for (std::int32_t r = 1; r <= media.sectors; ++r) {
        const store::RecordId id{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                 static_cast<std::uint8_t>(r), n};
        if (store::addRecord(store, track, id, store::RecordMarks{0, 0, 0}, nullptr,
                             static_cast<std::uint16_t>(media.sectorBytes),
                             fillByte) != store::StoreResult::done) {
          // The records added before the failure stay in the store.
          return false;
        }
      }
    }
  }
  return true;
}
