/*
 * Answers three separate questions about track indices, where even ones are side 0 and odd ones
 * side 1 unless the disk is one-sided. The measuring walks records through the reader, while the
 * raw placement works from flags its caller has gathered. The shape vote keeps its state in the
 * caller's ShapeVote, which must be started before the first cast.
 */
#include "track_geometry.h"

#include "d88_image.h"

TrackSides measureTrackSides(D88Image& reader, D88Record* first, bool* held) {
  TrackSides sides{0, -1, false, true, 1, 0};
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    D88RecordWalk walk;
    D88Record record;
    const bool has = reader.startRecordWalk(track, &walk) && reader.nextRecord(&walk, &record);
    if (held != nullptr) held[track] = has;
    // An empty track leaves its `first` entry unwritten, so `held` must be checked before that
    // entry is used.
    if (!has) continue;
    if (first != nullptr) first[track] = record;
    ++sides.tracks;
    sides.last = track;
    sides.oddTracks = sides.oddTracks || track % 2 == 1;
    sides.oneSidedAtC = sides.oneSidedAtC && record.h == 0 && record.c == track;
  }
  // With no odd track the flag may still be true merely because nothing contradicted it, as on an
  // empty disk.
  sides.oneSidedAtC = sides.oddTracks && sides.oneSidedAtC;
  if (sides.tracks == 0) return sides;
  sides.heads = sides.oddTracks && !sides.oneSidedAtC ? 2 : 1;
  // With 79 as the last index, this gives 80 cylinders one-sided at C, otherwise 40.
  sides.cylinders = sides.oneSidedAtC ? sides.last + 1 : sides.last / 2 + 1;
  return sides;
}

bool placeRawTracks(const bool* present, const bool* side1, std::int32_t last,
                    RawPlacement* placement) {
  bool oddPresent = false;
  for (std::int32_t track = 1; track <= last; track += 2) oddPresent = oddPresent || present[track];
  // No odd index: a one-sided disk at 2 × C. Else every index to the last, on
  // one side (cylinder C at C) when no odd track names head 1, else on two.
  const std::int32_t step = oddPresent ? 1 : 2;
  bool twoSided = false;
  for (std::int32_t track = 0; track <= last; track += step) {
    if (!present[track]) return false;  // a gap
    twoSided = twoSided || (track % 2 == 1 && side1[track]);
  }
  placement->heads = twoSided ? 2 : 1;
  placement->trackStep = step;
  placement->tracks = last / step + 1;
  // Tracks 0 to 4 on two sides count 5, raised to 6 for 3 cylinders; halving 5 would lose the
  // last.
  if (twoSided && placement->tracks % 2 == 1) ++placement->tracks;  // the last side 1 is lacking
  placement->cylinders = placement->tracks / placement->heads;
  return true;
}

void startShapeVote(ShapeVote* vote) {
  vote->distinct = 0;
  vote->leader = -1;
}

void castShapeVote(ShapeVote* vote, const TrackShapeKey& shape) {
  std::int32_t k = 0;
  while (k < vote->distinct &&
         !(vote->shapes[k].sectors == shape.sectors && vote->shapes[k].sizeCode == shape.sizeCode &&
           vote->shapes[k].firstSector == shape.firstSector)) {
    ++k;
  }
  if (k == vote->distinct) {
    vote->shapes[vote->distinct] = shape;
    vote->votes[vote->distinct++] = 0;
  }
  if (++vote->votes[k] > (vote->leader < 0 ? 0 : vote->votes[vote->leader])) vote->leader = k;
}

bool winningShape(const ShapeVote& vote, ShapeTie tie, TrackShapeKey* winner) {
  if (vote.distinct == 0) return false;
  std::int32_t most = 0;
  for (std::int32_t k = 1; k < vote.distinct; ++k) {
    // Strictly more, so equals keep the shape met first: votes A, B, B, A give A here, while the
    // leader is B.
    if (vote.votes[k] > vote.votes[most]) most = k;
  }
  *winner = vote.shapes[tie == ShapeTie::firstMet ? most : vote.leader];
  return true;
}
