// A disk's sector map: every sector record's header, in the order the image
// holds them, with what copy protection uses marked.
#pragma once

#include <cstdint>

#include "d88_image.h"

/// What sets a record apart from those of a plain disk, as bits.
enum SectorOddity : unsigned {
  kForeignId = 1,    ///< its ID's cylinder or head is not those of the track it sits in
  kOddLength = 2,    ///< its data length is not 128 << N
  kDeletedMark = 4,  ///< its data carries a deleted-data mark
  kErrorStatus = 8,  ///< the disk was read with an error status there
};

/// One record of the map.
struct MappedRecord {
  std::int32_t track;  ///< its track index (2 × C + H, or C on a one-sided disk kept at C)
  std::int32_t index;  ///< its place in the track, from 1
  D88Record record;
  unsigned oddities;  ///< SectorOddity bits
};

/// Where a walk through the map stands.
struct SectorMapCursor {
  std::int32_t track;  ///< the track being walked; 164 at the end
  D88RecordWalk walk;
  bool walking;      ///< `walk` walks `track`
  bool oneSidedAtC;  ///< cylinder C sits at track index C, head 0
  bool cut;          ///< a track was cut off by the file's end: the map lacks its rest
};

/// Starts the map of the current image.
void startSectorMap(D88Image& reader, SectorMapCursor* cursor);

/// The map's next record; false at the end. Reads headers only.
bool nextMappedRecord(D88Image& reader, SectorMapCursor* cursor, MappedRecord* mapped);
