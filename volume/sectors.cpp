#include "sectors.h"

#include <cstring>

#include "d88_format.h"
#include "d88_image.h"
#include "track_geometry.h"

bool readSectorRun(D88Image& reader, std::int32_t track, std::int32_t c, std::int32_t h,
                   std::int32_t r, std::int32_t n, std::int32_t count, std::uint8_t* dest) {
  const std::int32_t size = 128 << n;
  // The range ends with the run, so that the read never steps to another track.
  reader.setSectorRange(r, r + count - 1);
  bool whole = true;
  while (count > 0) {
    const std::int32_t got = reader.readSectors(track, c, h, r, n, dest, count * size);
    if (got == count * size) break;
    // It broke off in the sector after its whole ones: what that one gave is
    // kept, and the run goes on after it.
    const std::int32_t done = got / size + 1;
    const std::int32_t kept = got + reader.copiedByLastRead();
    std::memset(dest + kept, 0, static_cast<std::size_t>(done * size - kept));
    whole = false;
    r += done;
    count -= done;
    dest += done * size;
  }
  return whole;
}

bool hasOddTracks(D88Image& reader) { return measureTrackSides(reader).oddTracks; }
