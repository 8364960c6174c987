// Where an image keeps its cylinders and sides, and which track shape most
// tracks have: decided here for every reader of the geometry. The rules
// differ by question, and each is kept as its readers have always had it:
//  - a file system's one-sided volume sits at track index C when any odd
//    index holds a record (oddTracks);
//  - the listing and the sector map count a one-sided disk at C when, in
//    addition, every track's first record names head 0 and its own index as
//    cylinder (oneSidedAtC);
//  - a headerless copy steps through every index when any odd one is in the
//    track table, and is two-sided when an odd track names head 1 or above
//    (placeRawTracks).
#pragma once

#include <cstdint>

#include "d88_format.h"

class D88Image;
struct D88Record;

/// The current image's tracks as their first records place them.
struct TrackSides {
  std::int32_t tracks;  ///< tracks that hold a record
  std::int32_t last;    ///< the last of them; -1 for none
  bool oddTracks;       ///< a track at an odd index holds a record
  bool oneSidedAtC;     ///< oddTracks, and every first record is head 0 at its index as cylinder
  std::int32_t
      heads;  ///< 2 when odd tracks hold records and the disk is not one-sided at C, else 1
  std::int32_t cylinders;  ///< last + 1 one-sided at C, else last / 2 + 1; 0 for none
};

/// Measures the current image from each track's first record; with `first`
/// and `held` (164 each, or null), keeps each track's first record and
/// whether it has one.
TrackSides measureTrackSides(D88Image& reader, D88Record* first = nullptr, bool* held = nullptr);

/// What a headerless copy of a disk steps through.
struct RawPlacement {
  std::int32_t heads;
  std::int32_t trackStep;  ///< track index of the copy's track k: k × trackStep
  std::int32_t tracks;     ///< tracks the copy holds: cylinders × heads
  std::int32_t cylinders;
};

/// Places a headerless copy of the tracks to `last` (the last present):
/// every index when any odd one is present, else every even one; two-sided
/// when an odd track has a record naming head 1 or above (the last side 1
/// then counts as lacking when the tracks end on side 0). False for a gap
/// in the indices stepped through.
bool placeRawTracks(const bool* present, const bool* side1, std::int32_t last,
                    RawPlacement* placement);

/// A track's shape as the vote counts it: tracks of equal shapes vote alike.
struct TrackShapeKey {
  std::int32_t sectors;
  std::int32_t sizeCode;
  std::int32_t firstSector;
};

/// Which of the shapes with the most votes wins.
enum class ShapeTie : std::uint8_t {
  firstMet,      ///< the one met first
  firstToReach,  ///< the one that reached the most votes first
};

/// A vote of the tracks on the shape most of them have.
struct ShapeVote {
  TrackShapeKey shapes[d88::kTrackCount];
  std::int32_t votes[d88::kTrackCount];
  std::int32_t distinct;
  std::int32_t leader;  ///< the shape that reached the most votes first; -1 before any vote
};

/// Starts an empty vote.
void startShapeVote(ShapeVote* vote);

/// Counts one track of `shape`.
void castShapeVote(ShapeVote* vote, const TrackShapeKey& shape);

/// The shape with the most votes, equals decided by `tie`, into `winner`;
/// false when no track voted.
bool winningShape(const ShapeVote& vote, ShapeTie tie, TrackShapeKey* winner);
