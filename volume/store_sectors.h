// The sectors of a disk held in a sector store (image/sector_store.h), as the
// writers of the file systems read and lay them out: a record's bytes by its
// track and ID, and a track of formatted records.
#pragma once

#include <cstdint>

#include "sector_store.h"

namespace write {

/// Copies the bytes of the record of track `track` with ID `id` into `dest`
/// (`size` bytes of room), zeros past the bytes it holds. False when there
/// is no such record or it holds fewer than `size` bytes.
bool readStoredSector(const store::SectorStore& store, std::int32_t track, store::RecordId id,
                      std::uint8_t* dest, std::int32_t size);

/// True when a record of `store` lies at an odd track index: then a
/// one-sided disk keeps cylinder C at track index C, else at 2 × C (the rule
/// the readers of the file systems follow).
bool storeHasOddTracks(const store::SectorStore& store);

/// Adds track `track` of `sectors` records R 1 up (ID cylinder `c`, head
/// `h`, size code `n`) of `density`, each `fill` throughout. False when the
/// store is full.
bool addFormattedTrack(store::SectorStore* store, std::int32_t track, std::uint8_t c,
                       std::uint8_t h, std::int32_t sectors, std::uint8_t n, std::uint8_t density,
                       std::uint8_t fill);

/// Empties `store` of records, keeping its name and protection, for a disk
/// of media byte `mediaType`.
void restartStore(store::SectorStore* store, std::uint8_t mediaType);

}  // namespace write
