// The tracks of a blank disk, laid into a sector store as a formatter lays
// them before it writes its file system's structures.
#pragma once

#include <cstdint>

#include "sector_store.h"
#include "volume_write.h"

/// Adds every record of `media` to `store`, each `fillByte` throughout:
/// cylinders from 0, each side's track (index cylinder × 2 + side, one side
/// at the even indices) holding R 1 to the media's sectors, MFM, no marks.
/// False when the store has no room.
bool layBlankTracks(store::SectorStore* store, const writing::Media& media, std::uint8_t fillByte);

/// N of a sector of `bytes` bytes (128 << N).
std::uint8_t sizeCodeOfBytes(std::int32_t bytes);
