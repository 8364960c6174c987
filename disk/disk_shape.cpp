/*
 * Derives a disk's geometry from the first record of its tracks and writes it as text.
 * measureDiskShape() passes once over the track indexes, votes on the commonest shape and infers
 * the sides from the indexes in use and the record IDs; the formatting functions and
 * track0Differs() work from the result alone.
 */
#include "disk_shape.h"

#include <cstdio>

#include "d88_format.h"

namespace {

bool sameShape(const TrackShape& a, const TrackShape& b) {
  return a.sectors == b.sectors && a.sizeCode == b.sizeCode;
}

}  // namespace

DiskShape measureDiskShape(D88Image& reader) {
  struct Tally {
    TrackShape shape;
    std::int32_t tracks;
  };
  // Entries below `distinct` are the ones filled in; a track adds at most one, so the table cannot
  // overflow.
  Tally tallies[d88::kTrackCount];
  std::int32_t distinct = 0;
  DiskShape disk{0, 0, 1, {0, 0}, {0, 0}};
  std::int32_t last = -1;
  bool odd = false, atC = true;
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    D88RecordWalk walk;
    D88Record first;
    if (!reader.startRecordWalk(track, &walk) || !reader.nextRecord(&walk, &first)) continue;
    ++disk.tracks;
    last = track;
    odd = odd || track % 2 == 1;
    atC = atC && first.h == 0 && first.c == track;
    const TrackShape shape{first.count, first.n};
    if (track == 0) disk.track0 = shape;
    std::int32_t k = 0;
    while (k < distinct && !sameShape(tallies[k].shape, shape)) ++k;
    if (k == distinct) tallies[distinct++] = Tally{shape, 0};
    ++tallies[k].tracks;
  }
  if (disk.tracks == 0) return disk;
  std::int32_t most = 0;
  for (std::int32_t k = 1; k < distinct; ++k) {
    if (tallies[k].tracks > tallies[most].tracks) most = k;
  }
  disk.track = tallies[most].shape;
  // Last index 79 with C equal to each index and head 0 is 80 cylinders, one side; last index 159
  // otherwise, with odd tracks, 80 and two; last index 78 with no odd track, 40 and one.
  const bool oneSidedAtC = odd && atC;
  disk.heads = odd && !oneSidedAtC ? 2 : 1;
  disk.cylinders = oneSidedAtC ? last + 1 : last / 2 + 1;
  return disk;
}

int formatTrackShape(const TrackShape& track, char* text, int capacity) {
  const int size = track.sizeCode >= 0 && track.sizeCode <= 7 ? 128 << track.sizeCode : 0;
  const int length =
      std::snprintf(text, static_cast<std::size_t>(capacity), "%dx%d", track.sectors, size);
  // snprintf returns the length it wanted, so a cut text reports capacity - 1.
  return length < 0 ? 0 : length < capacity ? length : capacity - 1;
}

int formatGeometry(const DiskShape& disk, char* text, int capacity) {
  int length = std::snprintf(text, static_cast<std::size_t>(capacity), "%dx%dx", disk.cylinders,
                             disk.heads);
  if (length < 0 || length >= capacity) return 0;
  return length + formatTrackShape(disk.track, text + length, capacity - length);
}

bool track0Differs(const DiskShape& disk) {
  return disk.track0.sectors != 0 && !sameShape(disk.track0, disk.track);
}
