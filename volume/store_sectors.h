// The sectors of a disk held in a sector store (image/sector_store.h), as the
// writers of the file systems read them: a record's bytes by its track and
// ID, and where a one-sided disk keeps its cylinders.
#pragma once

#include <cstdint>

#include "sector_store.h"

namespace writing {

/// Copies the bytes of the record of track `track` with ID `id` into `dest`
/// (`size` bytes of room), zeros past the bytes it holds. False when there
/// is no such record or it holds fewer than `size` bytes.
bool readStoredSector(const store::SectorStore& store, std::int32_t track, store::RecordId id,
                      std::uint8_t* dest, std::int32_t size);

/// True when a record of `store` lies at an odd track index: then a
/// one-sided disk keeps cylinder C at track index C, else at 2 × C (the rule
/// the readers of the file systems follow).
bool storeHasOddTracks(const store::SectorStore& store);

/// Empties `store` of records, keeping its name and protection, for a disk
/// of media byte `mediaType`.
void restartStore(store::SectorStore* store, std::uint8_t mediaType);

}  // namespace writing
