// Each track of a disk summed up from its sector map: how many records, of
// which sizes and densities, and how many of them carry each mark.
#pragma once

#include <cstdint>

#include "sector_map.h"

/// Records of one size code and density, in the order first met.
struct TrackGroup {
  std::uint8_t n;
  bool singleDensity;
  std::int32_t records;
};

/// Every (size code, density) pair once: the most groups a track can have.
constexpr int kMaxTrackGroups = 512;

/// One track's summary.
struct TrackSummary {
  std::int32_t track;
  std::int32_t records;
  std::int32_t groupCount;
  TrackGroup groups[kMaxTrackGroups];
  std::int32_t marks[4];  ///< records with each SectorOddity, by bit: id, length, deleted, status
};

/// Where the summaries stand: the sector map, and the record that began the next track.
struct TrackSummaryCursor {
  SectorMapCursor map;
  MappedRecord next;
  bool hasNext;
};

/// Starts the summaries of the current image.
void startTrackSummaries(D88Image& reader, TrackSummaryCursor* cursor);

/// The next track that holds records, summed up; false at the end. A track
/// cut off by the file's end is summed up as far as it goes, and
/// `cursor->map.cut` tells of it.
bool nextTrackSummary(D88Image& reader, TrackSummaryCursor* cursor, TrackSummary* summary);
