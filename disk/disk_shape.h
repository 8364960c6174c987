// A disk's geometry as people name it: cylinders, sides, and the sectors of
// its tracks, read from the first record of every track.
#pragma once

#include <cstdint>

#include "d88_image.h"

/// The shape of one track: its record count and size code.
struct TrackShape {
  std::int32_t sectors;
  std::int32_t sizeCode;
};

/// What the long listing says of a disk's geometry.
struct DiskShape {
  std::int32_t tracks;      ///< tracks present; 0 for a blank disk
  std::int32_t cylinders;
  std::int32_t heads;       ///< 1 or 2
  TrackShape track;         ///< the shape most tracks have (the first met of equals)
  TrackShape track0;        ///< track 0's shape; sectors 0 when it is absent
};

/// Measures the current image from each track's first record: its record
/// count field and size code. A one-sided disk kept at track index C counts
/// one cylinder a track.
DiskShape measureDiskShape(D88Image& reader);
