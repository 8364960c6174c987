/*
 * Works out a disk's geometry and turns it into short text. measureDiskShape takes the first
 * record of each track that has one as that track's shape and lets the tracks vote; the other
 * functions only read the result. formatGeometry appends formatTrackShape's text to its own, as in
 * 80x2x16x256.
 */
#include "disk_shape.h"

#include <cstdio>

#include "d88_format.h"
#include "track_geometry.h"

namespace {

bool sameShape(const TrackShape& a, const TrackShape& b) {
  return a.sectors == b.sectors && a.sizeCode == b.sizeCode;
}

}  // namespace

DiskShape measureDiskShape(D88Image& reader) {
  D88Record first[d88::kTrackCount];
  bool held[d88::kTrackCount];
  const TrackSides sides = measureTrackSides(reader, first, held);
  DiskShape disk{sides.tracks, 0, 1, {0, 0}, {0, 0}};
  // The shape most tracks have: of equals, the first met.
  ShapeVote vote;
  startShapeVote(&vote);
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    if (!held[track]) continue;
    const TrackShape shape{first[track].count, first[track].n};
    if (track == 0) disk.track0 = shape;
    castShapeVote(&vote, TrackShapeKey{shape.sectors, shape.sizeCode, 0});
  }
  TrackShapeKey most{};
  // Without a single vote the disk keeps 0 cylinders, 1 head and shapes of 0 sectors.
  if (!winningShape(vote, ShapeTie::firstMet, &most)) return disk;
  disk.track = TrackShape{most.sectors, most.sizeCode};
  disk.heads = sides.heads;
  disk.cylinders = sides.cylinders;
  return disk;
}

int formatTrackShape(const TrackShape& track, char* text, int capacity) {
  const int size = track.sizeCode >= 0 && track.sizeCode <= 7 ? 128 << track.sizeCode : 0;
  const int length =
      std::snprintf(text, static_cast<std::size_t>(capacity), "%dx%d", track.sectors, size);
  // snprintf returns the length it wanted, so a text that was cut counts as capacity - 1, the
  // characters really there.
  return length < 0 ? 0 : length < capacity ? length : capacity - 1;
}

int formatGeometry(const DiskShape& disk, char* text, int capacity) {
  int length =
      std::snprintf(text, static_cast<std::size_t>(capacity), "%dx%dx", disk.cylinders, disk.heads);
  if (length < 0 || length >= capacity) return 0;
  return length + formatTrackShape(disk.track, text + length, capacity - length);
}

bool track0Differs(const DiskShape& disk) {
  return disk.track0.sectors != 0 && !sameShape(disk.track0, disk.track);
}
