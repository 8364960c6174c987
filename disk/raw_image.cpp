#include "raw_image.h"

#include <cstring>

#include "d88_format.h"
#include "d88_image.h"
#include "volume_entry.h"

namespace {

// What the headers of one track say, as a raw image needs it.
struct TrackSummary {
  bool present;    // its track-table entry is set
  bool duplicate;  // two records carry the same R
  bool mixed;      // its records carry more than one size code
  bool side1;      // a record's ID names head 1 or above
  std::int32_t records;
  std::int32_t sizeCode;  // of its first record; -1 for none
  std::int32_t lowest, highest;  // its records' R
};

TrackSummary summaries[d88::kTrackCount];

TrackSummary summarize(D88Image& reader, std::int32_t track) {
  // A track named beyond the disk or the file is present, and lacks its sectors.
  TrackSummary summary{reader.trackTableEntry(track) != 0, false, false, false, 0, -1, 256, -1};
  D88RecordWalk walk;
  if (!summary.present || !reader.startRecordWalk(track, &walk)) return summary;
  bool seen[256] = {};
  for (D88Record record; reader.nextRecord(&walk, &record);) {
    summary.duplicate = summary.duplicate || seen[record.r];
    seen[record.r] = true;
    if (summary.sizeCode < 0) summary.sizeCode = record.n;
    summary.mixed = summary.mixed || record.n != summary.sizeCode;
    summary.side1 = summary.side1 || record.h != 0;
    if (record.r < summary.lowest) summary.lowest = record.r;
    if (record.r > summary.highest) summary.highest = record.r;
    ++summary.records;
  }
  return summary;
}

// The shape of a track whose records are each R of a run once, of one size code.
bool shapeOf(const TrackSummary& summary, RawTrackShape* shape) {
  if (summary.records == 0 || summary.duplicate || summary.mixed ||
      summary.sizeCode > kMaxRawSizeCode || summary.highest - summary.lowest + 1 != summary.records) {
    return false;
  }
  *shape = RawTrackShape{summary.records, summary.sizeCode, summary.lowest};
  return true;
}

bool sameShape(const RawTrackShape& a, const RawTrackShape& b) {
  return a.sectors == b.sectors && a.sizeCode == b.sizeCode && a.firstSector == b.firstSector;
}

// A track of `shape`, or one that lacks some of its sectors (damaged, not
// irregular): each record is one of the shape's sectors, once.
bool fits(const TrackSummary& summary, const RawTrackShape& shape) {
  return summary.records == 0 ||
         (!summary.duplicate && !summary.mixed && summary.sizeCode == shape.sizeCode &&
          summary.lowest >= shape.firstSector &&
          summary.highest < shape.firstSector + shape.sectors);
}

std::uint64_t trackBytes(const RawTrackShape& shape) {
  return static_cast<std::uint64_t>(shape.sectors) << (7 + shape.sizeCode);
}

}  // namespace

RawCheck measureRawGeometry(D88Image& reader, RawGeometry* geometry) {
  std::int32_t last = -1;
  bool oddPresent = false;
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    summaries[track] = summarize(reader, track);
    if (!summaries[track].present) continue;
    last = track;
    oddPresent = oddPresent || track % 2 == 1;
  }
  if (last < 0) return RawCheck::irregular;
  // No odd index: a one-sided disk at 2 × C. Else every index to the last, on
  // one side (cylinder C at C) when no odd track names head 1, else on two.
  const std::int32_t step = oddPresent ? 1 : 2;
  bool twoSided = false;
  for (std::int32_t track = 0; track <= last; track += step) {
    if (!summaries[track].present) return RawCheck::irregular;  // a gap
    twoSided = twoSided || (track % 2 == 1 && summaries[track].side1);
  }
  geometry->heads = twoSided ? 2 : 1;
  geometry->trackStep = step;
  geometry->tracks = last / step + 1;
  if (twoSided && geometry->tracks % 2 == 1) ++geometry->tracks;  // the last side 1 is lacking
  geometry->cylinders = geometry->tracks / geometry->heads;

  // The shape of the tracks after track 0: the one most of the whole tracks
  // have, so that a track that lacks sectors does not set it.
  std::int32_t votes = 0;
  for (std::int32_t k = 1; k * step <= last; ++k) {
    RawTrackShape shape{};
    if (!shapeOf(summaries[k * step], &shape)) continue;
    std::int32_t same = 0;
    for (std::int32_t j = 1; j * step <= last; ++j) {
      RawTrackShape other{};
      if (shapeOf(summaries[j * step], &other) && sameShape(shape, other)) ++same;
    }
    if (same > votes) {
      votes = same;
      geometry->track = shape;
    }
  }
  // Track 0 keeps a whole shape of its own (26 x 128 bytes on many 2HD disks),
  // or is one of the others' that lacks sectors.
  RawTrackShape own{};
  const bool whole0 = shapeOf(summaries[0], &own);
  if (votes == 0) {
    if (!whole0) return RawCheck::irregular;
    geometry->track = own;
  }
  geometry->track0 = whole0 ? own : geometry->track;
  if (!fits(summaries[0], geometry->track0)) return RawCheck::irregular;
  for (std::int32_t k = 1; k * step <= last; ++k) {
    if (!fits(summaries[k * step], geometry->track)) return RawCheck::irregular;
  }
  geometry->bytes = trackBytes(geometry->track0) +
                    static_cast<std::uint64_t>(geometry->tracks - 1) * trackBytes(geometry->track);
  // A sound image holds every sector's bytes and a header for each: a
  // geometry that needs more stands on sectors that hold far less.
  return geometry->bytes > reader.diskSize() ? RawCheck::oversized : RawCheck::uniform;
}

void startRawImage(RawCursor* cursor) {
  cursor->track = 0;
  cursor->sector = 0;
  cursor->loaded = false;
  cursor->damaged = false;
}

std::int32_t readRawImage(D88Image& reader, const RawGeometry& geometry, RawCursor* cursor,
                          std::uint8_t* piece) {
  std::int32_t total = 0;
  for (; cursor->track < geometry.tracks; ++cursor->track, cursor->sector = 0, cursor->loaded = false) {
    const RawTrackShape& shape = cursor->track == 0 ? geometry.track0 : geometry.track;
    const std::int32_t index = cursor->track * geometry.trackStep;
    const std::int32_t size = 128 << shape.sizeCode;
    if (!cursor->loaded) {
      // Each R's ID, so that its record is found whatever C and H it names.
      std::memset(cursor->present, 0, sizeof cursor->present);
      D88RecordWalk walk;
      if (reader.startRecordWalk(index, &walk)) {
        for (D88Record record; reader.nextRecord(&walk, &record);) {
          const std::int32_t sector = record.r - shape.firstSector;
          if (sector < 0 || sector >= shape.sectors || cursor->present[sector]) continue;
          cursor->present[sector] = true;
          cursor->c[sector] = record.c;
          cursor->h[sector] = record.h;
        }
      }
      cursor->loaded = true;
    }
    for (; cursor->sector < shape.sectors; ++cursor->sector) {
      if (total + size > kPieceSize) return total;
      const std::int32_t sector = cursor->sector;
      std::uint8_t* dest = piece + total;
      const std::int32_t got =
          cursor->present[sector]
              ? reader.readSector(index, cursor->c[sector], cursor->h[sector],
                                  shape.firstSector + sector, shape.sizeCode, dest, size)
              : 0;
      if (got < size) {
        std::memset(dest + got, 0, static_cast<std::size_t>(size - got));
        cursor->damaged = true;
      }
      total += size;
    }
  }
  return total;
}
