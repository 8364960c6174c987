/*
 * Reads sectors back out of a sector store for the file systems' writers, tells which track
 * numbering a one-sided disk uses, and empties the store for reuse.
 */
#include "store_sectors.h"

#include <cstring>

namespace writing {

bool readStoredSector(const store::SectorStore& store, std::int32_t track, store::RecordId id,
                      std::uint8_t* dest, std::int32_t size) {
  const store::StoredRecord* record = store::findStored(store, track, id);
  // A 128-byte record read with size 256 gives its 128 bytes, 128 zeros and false.
  const std::int32_t held = record == nullptr ? 0 : record->length < size ? record->length : size;
  if (record != nullptr && record->fill) {
    std::memset(dest, record->fillByte, static_cast<std::size_t>(held));
  } else if (held > 0) {
    std::memcpy(dest, store.data + record->data, static_cast<std::size_t>(held));
  }
  std::memset(dest + held, 0, static_cast<std::size_t>(size - held));
  return held == size;
}

bool storeHasOddTracks(const store::SectorStore& store) {
  for (std::int32_t k = 0; k < store.recordCount; ++k) {
    if (store.records[k].track % 2 == 1) return true;
  }
  return false;
}

void restartStore(store::SectorStore* store, std::uint8_t mediaType) {
  char name[sizeof store->name];
  // Copied out first, so that clearStore is not handed a pointer into the store it resets.
  std::memcpy(name, store->name, sizeof name);
  store::clearStore(store, name, mediaType, store->writeProtected);
}

}  // namespace writing
