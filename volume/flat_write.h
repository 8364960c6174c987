// The flat layout's writer: blank disks of its one geometry, and files added
// to and deleted from a volume held in a sector store. Files lie contiguous
// after the directory; each change writes only the sectors it needs: the
// file's and the directory sectors whose bytes change.
#pragma once

#include <cstdint>

#include "volume_write.h"

/// The media --media names: 2dd (80 × 2 × 9 × 512).
extern const writing::Media kFlatMedia[];
extern const int kFlatMediaCount;

/// Replaces the records of `store` (its name and protection kept) with a
/// blank disk on `media`: the directory's seven sectors zeros, every other
/// sector 0xE5. `label` is not used. False when `media` is not the flat
/// geometry, or the store is full.
bool formatFlat(store::SectorStore* store, const writing::Media& media, const char* label);

/// Adds `file` (its name as encodeFlatName gives it) to the directory of
/// `store`, replacing a file of that name when `replace`: its bytes in the
/// first run of free sectors after the directory long enough for them
/// (zeros past its end in its last sector), its entry after the last one
/// (or the replaced one's), its start in the word at 0x17 (the byte at 0x16
/// zero) and its size at 0x1C. A file holds at most 65,535 bytes and the
/// directory 112 entries; noRoom's free is the longest run of free sectors
/// (at most 65,535 bytes for a larger file). The layout keeps no kind and no
/// address: notAllowed for any kind but binary, or an address.
writing::Outcome addFlat(store::SectorStore* store, const writing::NewFile& file, bool replace);

/// Deletes the file `name` (`length` bytes, as encodeFlatName gives it): the
/// entries after it move up one, so that the directory still ends at its
/// first zero entry. Its sectors keep their bytes.
writing::Outcome deleteFlat(store::SectorStore* store, const std::uint8_t* name, int length);

/// A name as the flat layout stores it: 8.3, JIS X 0201 (see encodeJisName).
writing::Status encodeFlatName(const char* utf8, std::uint8_t* out, int* length);
