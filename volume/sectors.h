// Sector reads that every file system's module shares.
#pragma once

#include <cstdint>

class D88Image;

/// Reads `count` sectors of size code `n`, R = `r` to r + count - 1, of track
/// index `track` (ID cylinder `c`, head `h`) into `dest`, (128 << n) × count
/// bytes of room. A sector that is missing or short gives zeros past the bytes
/// it holds, and the run goes on after it. True when every sector was whole.
bool readSectorRun(D88Image& reader, std::int32_t track, std::int32_t c, std::int32_t h,
                   std::int32_t r, std::int32_t n, std::int32_t count, std::uint8_t* dest);

/// True when any track at an odd index is present: then an image of a
/// one-sided disk keeps cylinder C at track index C, else at 2 × C.
bool hasOddTracks(D88Image& reader);
