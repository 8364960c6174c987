#include "sector_map.h"

#include "d88_format.h"
#include "track_geometry.h"

namespace {

// The nominal data length of size code `n`; above 16 none of 16 bits matches.
std::uint32_t nominalLength(std::uint8_t n) { return n <= 16 ? std::uint32_t{128} << n : ~0u; }

}  // namespace

void startSectorMap(D88Image& reader, SectorMapCursor* cursor) {
  // A one-sided disk kept at C: tracks at odd indices, and every track's
  // first record on head 0 at its own index as cylinder.
  const bool oneSidedAtC = measureTrackSides(reader).oneSidedAtC;
  *cursor = SectorMapCursor{0, D88RecordWalk{-1, 0, false}, false, oneSidedAtC, false};
}

bool nextMappedRecord(D88Image& reader, SectorMapCursor* cursor, MappedRecord* mapped) {
  for (; cursor->track < d88::kTrackCount; ++cursor->track, cursor->walking = false) {
    if (!cursor->walking) {
      cursor->walking = true;
      if (!reader.startRecordWalk(cursor->track, &cursor->walk)) continue;
    }
    D88Record& record = mapped->record;
    if (!reader.nextRecord(&cursor->walk, &record)) {
      cursor->cut = cursor->cut || cursor->walk.cut;
      continue;
    }
    const std::int32_t track = cursor->track;
    const std::int32_t c = cursor->oneSidedAtC ? track : track / 2;
    const std::int32_t h = cursor->oneSidedAtC ? 0 : track % 2;
    mapped->track = track;
    mapped->index = cursor->walk.index;
    mapped->oddities = (record.c != c || record.h != h ? kForeignId : 0u) |
                       (record.dataLength != nominalLength(record.n) ? kOddLength : 0u) |
                       (record.deleted != 0 ? kDeletedMark : 0u) |
                       (record.status != 0 ? kErrorStatus : 0u);
    return true;
  }
  return false;
}
