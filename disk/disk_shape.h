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
  std::int32_t tracks;  ///< tracks present; 0 for a blank disk
  std::int32_t cylinders;
  std::int32_t heads;  ///< 1 or 2
  TrackShape track;    ///< the shape most tracks have (the first met of equals)
  TrackShape track0;   ///< track 0's shape; sectors 0 when it is absent
};

/// Measures the current image from each track's first record: its record
/// count field and size code. A one-sided disk kept at track index C counts
/// one cylinder a track.
DiskShape measureDiskShape(D88Image& reader);

/// "SxBYTES": the track's records and the bytes of one (0 for a size code
/// above 7), into `text` (room for 24 bytes). Returns its length.
int formatTrackShape(const TrackShape& track, char* text, int capacity);

/// "CxHxSxBYTES": the disk's cylinders and sides and the shape most tracks
/// have, into `text` (room for 48 bytes), for a disk with tracks. Returns its length.
int formatGeometry(const DiskShape& disk, char* text, int capacity);

/// True when track 0 is there and its shape is not the one most tracks have:
/// the geometry names it too.
bool track0Differs(const DiskShape& disk);
