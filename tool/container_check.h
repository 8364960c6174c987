// Whether a file is what the tool takes it for: a D88 container, read whole.
#pragma once

#include <cstdint>

class D88Image;

/// True when the first image of the file `reader` has open can be a D88
/// image: its disk size is at least that of a header with 160 tracks (672
/// bytes), and its track table is all zeros (a blank disk) or has an entry
/// below the disk size that leads, inside the file, to 16 bytes that can be a
/// sector record (side 0 or 1, size code at most 7). Leaves no image current.
bool isPlausibleD88(D88Image& reader);

/// True when the file (`fileSize` bytes) holds a further image header after
/// the last image the reader indexed, its 64th. Leaves no image current.
bool holdsImagesPastTheLast(D88Image& reader, std::uint64_t fileSize);
