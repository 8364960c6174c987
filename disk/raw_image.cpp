#include "raw_image.h"

#include <cstring>

#include "d88_image.h"
#include "track_geometry.h"
#include "volume_entry.h"

namespace {

// What the headers of one track say, as a raw image needs it.
struct TrackSummary {
  bool present;    // its track-table entry is set
  bool duplicate;  // two records carry the same R
  bool mixed;      // its records carry more than one size code
  bool side1;      // a record's ID names head 1 or above
  std::int32_t records;
  std::int32_t sizeCode;         // of its first record; -1 for none
  std::int32_t lowest, highest;  // its records' R
};

// Walks the headers of `track`, and notes where each R's data lies.
TrackSummary summarize(D88Image& reader, std::int32_t track, RawImage* raw) {
  // A track named beyond the disk or the file is present, and lacks its sectors.
  TrackSummary summary{reader.trackPresent(track), false, false, false, 0, -1, 256, -1};
  std::uint16_t* lengths = raw->dataLength[track];
  std::memset(lengths, 0, sizeof raw->dataLength[track]);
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
    raw->dataOffset[track][record.r] = record.dataOffset;
    lengths[record.r] = record.dataLength;
    ++summary.records;
  }
  return summary;
}

// The shape of a track whose records are each R of a run once, of one size code.
bool shapeOf(const TrackSummary& summary, RawTrackShape* shape) {
  if (summary.records == 0 || summary.duplicate || summary.mixed ||
      summary.sizeCode > kMaxRawSizeCode ||
      summary.highest - summary.lowest + 1 != summary.records) {
    return false;
  }
  *shape = RawTrackShape{summary.records, summary.sizeCode, summary.lowest};
  return true;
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

// The shape most whole tracks after track 0 have (of `summaries`, by track
// index), of equals the first to have the most; false when none is whole.
bool commonShape(const TrackSummary* summaries, std::int32_t last, std::int32_t step,
                 RawTrackShape* common) {
  ShapeVote vote;
  startShapeVote(&vote);
  for (std::int32_t track = step; track <= last; track += step) {
    RawTrackShape shape{};
    if (shapeOf(summaries[track], &shape)) {
      castShapeVote(&vote, TrackShapeKey{shape.sectors, shape.sizeCode, shape.firstSector});
    }
  }
  TrackShapeKey most{};
  if (!winningShape(vote, ShapeTie::firstToReach, &most)) return false;
  *common = RawTrackShape{most.sectors, most.sizeCode, most.firstSector};
  return true;
}

}  // namespace

RawCheck measureRawImage(D88Image& reader, std::uint64_t fileSize, RawImage* raw) {
  RawGeometry* geometry = &raw->geometry;
  std::int32_t last = -1;
  TrackSummary summaries[d88::kTrackCount];
  bool present[d88::kTrackCount];
  bool side1[d88::kTrackCount];
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    summaries[track] = summarize(reader, track, raw);
    present[track] = summaries[track].present;
    side1[track] = summaries[track].side1;
    if (present[track]) last = track;
  }
  if (last < 0) return RawCheck::irregular;
  RawPlacement placement{};
  if (!placeRawTracks(present, side1, last, &placement)) return RawCheck::irregular;
  const std::int32_t step = placement.trackStep;
  geometry->heads = placement.heads;
  geometry->trackStep = step;
  geometry->tracks = placement.tracks;
  geometry->cylinders = placement.cylinders;

  // The others' shape is the one most whole tracks have, so that a track that
  // lacks sectors does not set it. Track 0 keeps a whole shape of its own
  // (26 x 128 bytes on many 2HD disks), or is one of the others' that lacks sectors.
  RawTrackShape own{};
  const bool whole0 = shapeOf(summaries[0], &own);
  if (!commonShape(summaries, last, step, &geometry->track)) {
    if (!whole0) return RawCheck::irregular;
    geometry->track = own;
  }
  geometry->track0 = whole0 ? own : geometry->track;
  if (!fits(summaries[0], geometry->track0)) return RawCheck::irregular;
  for (std::int32_t track = step; track <= last; track += step) {
    if (!fits(summaries[track], geometry->track)) return RawCheck::irregular;
  }
  geometry->bytes = trackBytes(geometry->track0) +
                    static_cast<std::uint64_t>(geometry->tracks - 1) * trackBytes(geometry->track);
  raw->track = 0;
  raw->sector = 0;
  raw->damaged = false;
  // A sound image holds every sector's bytes and a header for each: a
  // geometry that needs more than twice the bytes there stands on sectors
  // that hold far less (or lack), whatever the header claims.
  const std::uint64_t start = static_cast<std::uint64_t>(reader.imageOffset());
  const std::uint64_t inFile = fileSize > start ? fileSize - start : 0;
  const std::uint64_t held = reader.diskSize() < inFile ? reader.diskSize() : inFile;
  return geometry->bytes > 2 * held ? RawCheck::oversized : RawCheck::uniform;
}

std::int32_t readRawImage(D88Image& reader, RawImage* raw, std::uint8_t* piece) {
  const RawGeometry& geometry = raw->geometry;
  std::int32_t total = 0;
  for (; raw->track < geometry.tracks; ++raw->track, raw->sector = 0) {
    const RawTrackShape& shape = raw->track == 0 ? geometry.track0 : geometry.track;
    const std::int32_t index = raw->track * geometry.trackStep;
    const std::int32_t size = 128 << shape.sizeCode;
    for (; raw->sector < shape.sectors; ++raw->sector) {
      if (total + size > kPieceSize) return total;
      std::uint8_t* dest = piece + total;
      // The lacking side after the last track lies outside the table: zeros.
      const std::int32_t r = shape.firstSector + raw->sector;
      const std::int32_t length = index < d88::kTrackCount ? raw->dataLength[index][r] : 0;
      const std::int32_t got = length == 0 ? 0
                                           : reader.readImageBytes(raw->dataOffset[index][r], dest,
                                                                   length < size ? length : size);
      if (got < size) {
        std::memset(dest + got, 0, static_cast<std::size_t>(size - got));
        raw->damaged = true;
      }
      total += size;
    }
  }
  return total;
}
