#include "sector_store.h"

#include <cstdint>
#include <cstring>

#include "d88_image.h"
#include "fdi.h"
#include "little_endian.h"

namespace store {

namespace {

bool sameId(const RecordId& a, const RecordId& b) {
  return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n;
}

std::int32_t findIndex(const SectorStore& store, std::int32_t track, RecordId id) {
  if (track < 0 || track >= d88::kTrackCount) return -1;
  for (std::int32_t k = store.trackStart[track]; k < store.trackStart[track + 1]; ++k) {
    if (sameId(store.records[k].id, id)) return k;
  }
  return -1;
}

// Moves the start of every track after `track` by `by` records.
void shiftTracksAfter(SectorStore* store, std::int32_t track, std::int32_t by) {
  for (std::int32_t t = track + 1; t <= d88::kTrackCount; ++t) store->trackStart[t] += by;
}

// Writes the data of `record` to `sink`: its own bytes, or its fill byte
// `length` times. False when the sink refused a piece.
bool writeData(const SectorStore& store, const StoredRecord& record, const ByteSink& sink) {
  if (!record.fill) return sink.write(sink.context, store.data + record.data, record.length);
  std::uint8_t fill[256];
  std::memset(fill, record.fillByte, sizeof fill);
  for (std::size_t left = record.length; left > 0;) {
    const std::size_t piece = left < sizeof fill ? left : sizeof fill;
    if (!sink.write(sink.context, fill, piece)) return false;
    left -= piece;
  }
  return true;
}

// Reserves `length` bytes of the store's data; false when there is no room.
bool reserve(SectorStore* store, std::uint16_t length, std::uint32_t* at) {
  if (store->lentFrom - store->dataUsed < length) return false;
  *at = store->dataUsed;
  store->dataUsed += length;
  return true;
}

}  // namespace

void clearStore(SectorStore* store, const char* name, std::uint8_t mediaType, bool writeProtected) {
  std::memset(store->name, 0, sizeof store->name);
  for (int k = 0; k < d88::kDiskNameSize && name[k] != '\0'; ++k) store->name[k] = name[k];
  store->mediaType = mediaType;
  store->writeProtected = writeProtected;
  store->recordCount = 0;
  store->dataUsed = 0;
  store->lentFrom = kDataBytes;
  for (std::int32_t& start : store->trackStart) start = 0;
}

std::uint8_t* lendRoom(SectorStore* store, std::uint32_t bytes) {
  if (bytes > kDataBytes - store->dataUsed) return nullptr;
  store->lentFrom = kDataBytes - bytes;
  return store->data + store->lentFrom;
}

bool loadStore(SectorStore* store, D88Image& reader) {
  clearStore(store, reader.diskName(),
             static_cast<std::uint8_t>(reader.mediaType() < 0 ? 0 : reader.mediaType()),
             reader.writeProtected());
  // Tracks are taken in order: each begins where the records stand so far,
  // and so do those after a full store's last.
  const auto endTracksFrom = [store](std::int32_t track) {
    for (std::int32_t t = track; t <= d88::kTrackCount; ++t)
      store->trackStart[t] = store->recordCount;
    return false;
  };
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    store->trackStart[track] = store->recordCount;
    D88RecordWalk walk;
    if (!reader.startRecordWalk(track, &walk)) continue;
    for (D88Record record; reader.nextRecord(&walk, &record);) {
      if (store->recordCount == kMaxRecords) return endTracksFrom(track + 1);
      std::uint32_t at = 0;
      if (!reserve(store, record.dataLength, &at)) return endTracksFrom(track + 1);
      const std::int32_t got =
          reader.readImageBytes(record.dataOffset, store->data + at, record.dataLength);
      // A record the file cuts keeps the bytes the file holds of it.
      const auto length = static_cast<std::uint16_t>(got);
      store->dataUsed = at + length;
      store->records[store->recordCount++] =
          StoredRecord{track,
                       RecordId{record.c, record.h, record.r, record.n},
                       RecordMarks{record.density, record.deleted, record.status},
                       length,
                       false,
                       0,
                       at,
                       length};
    }
  }
  store->trackStart[d88::kTrackCount] = store->recordCount;
  return true;
}

std::int64_t placeInData(const SectorStore& store, std::uint32_t from, const std::uint8_t* bytes,
                         std::size_t size) {
  const auto at = reinterpret_cast<std::uintptr_t>(bytes);
  const auto start = reinterpret_cast<std::uintptr_t>(store.data + from);
  const auto end = reinterpret_cast<std::uintptr_t>(store.data + kDataBytes);
  if (at < start || at > end || end - at < size) return -1;
  return static_cast<std::int64_t>(from + (at - start));
}

StoreResult addRecord(SectorStore* store, std::int32_t track, RecordId id, RecordMarks marks,
                      const std::uint8_t* bytes, std::uint16_t length, std::uint8_t fillByte) {
  if (track < 0 || track >= d88::kTrackCount) return StoreResult::badTrack;
  if (store->recordCount == kMaxRecords) return StoreResult::full;
  StoredRecord record{track, id, marks, length, bytes == nullptr, fillByte, 0, 0};
  if (bytes != nullptr) {
    if (!reserve(store, length, &record.data)) return StoreResult::full;
    std::memcpy(store->data + record.data, bytes, length);
    record.room = length;
  }
  // After the track's last record, before the next track's first.
  const std::int32_t at = store->trackStart[track + 1];
  shiftTracksAfter(store, track, 1);
  std::memmove(store->records + at + 1, store->records + at,
               static_cast<std::size_t>(store->recordCount - at) * sizeof(StoredRecord));
  store->records[at] = record;
  ++store->recordCount;
  return StoreResult::done;
}

StoreResult dropRecord(SectorStore* store, std::int32_t track, RecordId id) {
  if (track < 0 || track >= d88::kTrackCount) return StoreResult::badTrack;
  const std::int32_t at = findIndex(*store, track, id);
  if (at < 0) return StoreResult::noSuchRecord;
  std::memmove(store->records + at, store->records + at + 1,
               static_cast<std::size_t>(store->recordCount - at - 1) * sizeof(StoredRecord));
  --store->recordCount;
  shiftTracksAfter(store, track, -1);
  return StoreResult::done;
}

StoreResult writeSector(SectorStore* store, std::int32_t track, RecordId id,
                        const std::uint8_t* bytes, std::uint16_t length) {
  if (track < 0 || track >= d88::kTrackCount) return StoreResult::badTrack;
  const std::int32_t at = findIndex(*store, track, id);
  if (at < 0) return StoreResult::noSuchRecord;
  StoredRecord& record = store->records[at];
  // Bytes of the lent room stay where they are: the record has no room of
  // its own then, so no later write lands there.
  const std::int64_t lent = placeInData(*store, store->lentFrom, bytes, length);
  if (lent >= 0) {
    record.data = static_cast<std::uint32_t>(lent);
    record.room = 0;
  } else {
    // In its own room where the bytes fit, else in new room; a store that is
    // full leaves the record as it was.
    if (record.room < length) {
      std::uint32_t data = 0;
      if (!reserve(store, length, &data)) return StoreResult::full;
      record.data = data;
      record.room = length;
    }
    std::memcpy(store->data + record.data, bytes, length);
  }
  record.fill = false;
  record.length = length;
  return StoreResult::done;
}

const StoredRecord* findStored(const SectorStore& store, std::int32_t track, RecordId id) {
  const std::int32_t at = findIndex(store, track, id);
  return at < 0 ? nullptr : &store.records[at];
}

std::uint64_t composedSize(const SectorStore& store) {
  std::uint64_t bytes = d88::kImageHeaderSize;
  for (std::int32_t k = 0; k < store.recordCount; ++k) {
    bytes += d88::kSectorHeaderSize + std::uint64_t{store.records[k].length};
  }
  return bytes;
}

bool composeImage(const SectorStore& store, const ByteSink& sink) {
  std::uint8_t header[d88::kImageHeaderSize] = {};
  std::memcpy(header + d88::kDiskNameOffset, store.name, d88::kDiskNameSize);
  header[d88::kWriteProtectOffset] = store.writeProtected ? d88::kWriteProtected : 0;
  header[d88::kMediaTypeOffset] = store.mediaType;
  d88::write32le(header + d88::kDiskSizeOffset, static_cast<std::uint32_t>(composedSize(store)));
  std::uint32_t offset = d88::kImageHeaderSize;
  for (std::int32_t k = 0; k < store.recordCount; ++k) {
    const StoredRecord& record = store.records[k];
    if (k == 0 || store.records[k - 1].track != record.track) {
      d88::write32le(header + d88::kTrackTableOffset + record.track * d88::kTrackEntrySize, offset);
    }
    offset += d88::kSectorHeaderSize + std::uint32_t{record.length};
  }
  if (!sink.write(sink.context, header, sizeof header)) return false;
  for (std::int32_t first = 0; first < store.recordCount;) {
    std::int32_t end = first;
    while (end < store.recordCount && store.records[end].track == store.records[first].track) ++end;
    for (std::int32_t k = first; k < end; ++k) {
      const StoredRecord& record = store.records[k];
      std::uint8_t head[d88::kSectorHeaderSize] = {};
      head[d88::kSectorCOffset] = record.id.c;
      head[d88::kSectorHOffset] = record.id.h;
      head[d88::kSectorROffset] = record.id.r;
      head[d88::kSectorNOffset] = record.id.n;
      d88::write16le(head + d88::kRecordCountOffset, static_cast<std::uint16_t>(end - first));
      head[d88::kDensityOffset] = record.marks.density;
      head[d88::kDeletedOffset] = record.marks.deleted;
      head[d88::kStatusOffset] = record.marks.status;
      d88::write16le(head + d88::kDataLengthOffset, record.length);
      if (!sink.write(sink.context, head, sizeof head) || !writeData(store, record, sink)) {
        return false;
      }
    }
    first = end;
  }
  return true;
}

bool composeHeaderless(const SectorStore& store, const ByteSink& sink) {
  for (std::int32_t k = 0; k < store.recordCount; ++k) {
    if (!writeData(store, store.records[k], sink)) return false;
  }
  return true;
}

bool composeFdi(const SectorStore& store, std::int32_t cylinders, std::int32_t heads,
                std::int32_t sectors, std::int32_t sectorSize, const ByteSink& sink) {
  std::uint8_t header[fdi::kWrittenHeaderSize];
  fdi::writeFdiHeader(cylinders, heads, sectors, sectorSize, header);
  return sink.write(sink.context, header, sizeof header) && composeHeaderless(store, sink);
}

}  // namespace store
