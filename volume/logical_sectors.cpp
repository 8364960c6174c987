/*
 * Maps sector numbers that run over the whole disk to track indexes and sector IDs, and reads
 * through that mapping. placeSector does the arithmetic; both readers check the number against
 * map.count before they call it. The run reader splits a request at the track ends.
 */
#include "logical_sectors.h"

#include <cstring>

#include "d88_image.h"
#include "sectors.h"

SectorPlace placeSector(const LogicalSectors& map, std::int32_t sector) {
  // With 16 sectors a track and 2 heads, sector 37 lies on logical track 2: cylinder 1, side 0, R
  // 6.
  const std::int32_t logicalTrack = sector / map.sectorsPerTrack;
  const std::int32_t cylinder = logicalTrack / map.heads;
  const std::int32_t track = map.heads == 2     ? logicalTrack
                             : map.sideAtTrackC ? cylinder
                                                : 2 * cylinder;
  return {track, cylinder, logicalTrack % map.heads, sector % map.sectorsPerTrack + 1};
}

std::int32_t readLogicalSector(D88Image& reader, const LogicalSectors& map, std::int32_t sector,
                               std::uint8_t* dest) {
  if (sector < 0 || sector >= map.count) return 0;
  const SectorPlace place = placeSector(map, sector);
  return reader.readSector(place.track, place.c, place.h, place.r, map.sizeCode, dest,
                           128 << map.sizeCode);
}

bool readLogicalSectors(D88Image& reader, const LogicalSectors& map, std::int32_t sector,
                        std::int32_t count, std::uint8_t* dest) {
  const std::int32_t size = 128 << map.sizeCode;
  bool whole = true;
  while (count > 0) {
    if (sector < 0 || sector >= map.count) {
      std::memset(dest, 0, static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
      return false;
    }
    const SectorPlace place = placeSector(map, sector);
    const std::int32_t inTrack = map.sectorsPerTrack - place.r + 1;
    const std::int32_t run = count < inTrack ? count : inTrack;
    // The read stands to the left of && so that it still happens after an earlier run came up
    // short.
    whole =
        readSectorRun(reader, place.track, place.c, place.h, place.r, map.sizeCode, run, dest) &&
        whole;
    sector += run;
    count -= run;
    dest += run * size;
  }
  return whole;
}
