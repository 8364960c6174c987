/*
 * Formats flat volumes and adds or deletes files in a sector store, addressing the disk by logical
 * sector number throughout. The disk has no allocation table: which sectors are free is worked out
 * from the start and size of the directory's entries, by nextFree and runEnd. A change mounts the
 * directory into a Mounted copy, edits it there, and writes back the directory sectors that differ
 * from a copy taken before the edit. When adding, the file's data is written before the directory
 * that points to it.
 */
#include "flat_write.h"

#include <cstring>

#include "blank_tracks.h"
#include "d88_format.h"
#include "flat_layout.h"
#include "jis_name.h"
#include "little_endian.h"
#include "store_sectors.h"

// Name, cylinders, heads, sectors per track, bytes per sector and media byte: 80 × 2 × 9 = 1440
// sectors.
const writing::Media kFlatMedia[] = {
    {"2dd", 80, 2, 9, 512, 0x10},
};
// The array's size is known only where it is defined, so its length is given as a constant of its
// own.
const int kFlatMediaCount = sizeof kFlatMedia / sizeof kFlatMedia[0];

namespace {

using namespace flat_layout;

// Logical sector 14, right after the directory's sectors 7 to 13; the search for room starts here,
// so files never land on the sectors before it.
constexpr std::int32_t kFirstData = kDirectoryStart + kDirectorySectors;
constexpr std::uint8_t kFormatFill = 0xE5;
// The most the entry's size can say, as addFlat writes it in 16 bits.
constexpr std::uint32_t kLargestFile = 0xFFFF;

// The whole directory as stored; the slots from `entries` on are past its end and not looked at.
struct Mounted {
  std::uint8_t directory[kDirectorySectors * kSectorSize];
  std::int32_t entries;  // up to the first whose first byte is 0
  std::int32_t sectors;  // the disk's: up to the end of its last track
};

// Sector 14 is on track 14 / 9 = 1, so cylinder 0, side 1, and its R is 14 % 9 + 1 = 6.
store::RecordId idOf(std::int32_t s) {
  const std::int32_t track = s / kSectorsPerTrack;
  return {static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
          static_cast<std::uint8_t>(s % kSectorsPerTrack + 1), kSizeCode};
}

bool readAt(const store::SectorStore& st, std::int32_t s, std::uint8_t* dest) {
  return writing::readStoredSector(st, s / kSectorsPerTrack, idOf(s), dest, kSectorSize);
}

// Lets addFlat check its run of sectors before it overwrites any.
bool present(const store::SectorStore& st, std::int32_t s) {
  return store::findStored(st, s / kSectorsPerTrack, idOf(s)) != nullptr;
}

bool writeAt(store::SectorStore* st, std::int32_t s, const std::uint8_t* bytes) {
  return store::writeSector(st, s / kSectorsPerTrack, idOf(s), bytes, kSectorSize) ==
         store::StoreResult::done;
}

// Fails when a directory sector cannot be read, because a gap there could hide entries and make
// their sectors look free.
bool mount(const store::SectorStore& st, Mounted* m) {
  for (std::int32_t k = 0; k < kDirectorySectors; ++k) {
    if (!readAt(st, kDirectoryStart + k, m->directory + k * kSectorSize)) return false;
  }
  m->entries = 0;
  while (m->entries < kEntries && m->directory[m->entries * kEntrySize] != 0) ++m->entries;
  // Records are not assumed to be in track order, so all are looked at. A last track of index 159
  // gives 160 * 9 = 1440 sectors.
  std::int32_t last = -1;
  for (std::int32_t k = 0; k < st.recordCount; ++k) {
    if (st.records[k].track > last) last = st.records[k].track;
  }
  m->sectors = (last + 1) * kSectorsPerTrack;
  return true;
}

// Compares name and extension together, all 11 bytes, and returns -1 when no entry has them.
std::int32_t slotNamed(const Mounted& m, const std::uint8_t* field) {
  for (std::int32_t e = 0; e < m.entries; ++e) {
    if (std::memcmp(m.directory + e * kEntrySize, field, kNameBytes) == 0) return e;
  }
  return -1;
}

// Splits the result over the field: 8 bytes of name, then 3 of extension, as an entry holds them.
bool fieldOf(const std::uint8_t* name, int length, std::uint8_t* field) {
  return layJisName(name, length, field, kNameSize, field + kNameSize, kExtensionSize);
}

// The first sector at or after `from` that no entry but `skip` holds.
std::int32_t nextFree(const Mounted& m, std::int32_t from, std::int32_t skip) {
  // Entries are in no order of place, so a jump past one file can land in a file listed earlier;
  // the pass is repeated until nothing moves. With files at 20 to 22 and then 14 to 19 in the
  // directory, 14 first moves to 20 and in the next pass to 23. The result can lie past the disk's
  // end, which the caller checks.
  for (bool moved = true; moved;) {
    moved = false;
    for (std::int32_t e = 0; e < m.entries; ++e) {
      const std::uint8_t* raw = m.directory + e * kEntrySize;
      const std::uint32_t start = startOf(raw), length = lengthOf(raw);
      // Entries of size 0 hold no sector, and `skip` is the file being replaced (-1 for none),
      // whose sectors may be used again.
      if (e != skip && length > 0 && start <= static_cast<std::uint32_t>(from) &&
          static_cast<std::uint32_t>(from) < start + length) {
        from = static_cast<std::int32_t>(start + length);
        moved = true;
      }
    }
  }
  return from;
}

// Where the free run from `from` ends: the first sector an entry but `skip` holds.
std::int32_t runEnd(const Mounted& m, std::int32_t from, std::int32_t skip) {
  // Starts at the disk's end and moves down to the nearest file at or after `from`. `from` has to
  // be free, as nextFree gives it; then the run is at least one sector long.
  std::int32_t end = m.sectors;
  for (std::int32_t e = 0; e < m.entries; ++e) {
    const std::uint8_t* raw = m.directory + e * kEntrySize;
    const std::uint32_t start = startOf(raw);
    if (e != skip && lengthOf(raw) > 0 && start >= static_cast<std::uint32_t>(from) &&
        start < static_cast<std::uint32_t>(end)) {
      end = static_cast<std::int32_t>(start);
    }
  }
  return end;
}

// Writes the directory sectors of `m` whose bytes differ from `before`.
bool writeDirectory(store::SectorStore* st, const Mounted& m, const std::uint8_t* before) {
  for (std::int32_t k = 0; k < kDirectorySectors; ++k) {
    const std::uint8_t* now = m.directory + k * kSectorSize;
    // Adding usually touches one sector, but a deletion shifts entries and can change several.
    if (std::memcmp(now, before + k * kSectorSize, kSectorSize) != 0 &&
        !writeAt(st, kDirectoryStart + k, now)) {
      return false;
    }
  }
  return true;
}

writing::Outcome outcome(writing::Status status) { return {status, 0, 0}; }

}  // namespace

bool formatFlat(store::SectorStore* store, const writing::Media& media, const char*) {
  // All checks come before restartStore, so unfit media leaves the records alone. The last one
  // keeps both sides of each cylinder within the tracks an image can have.
  if (media.sectors != kSectorsPerTrack || media.heads != 2 || media.sectorBytes != kSectorSize ||
      media.cylinders * 2 > d88::kTrackCount) {
    return false;
  }
  writing::restartStore(store, media.mediaType);
  if (!layBlankTracks(store, media, kFormatFill)) return false;
  std::uint8_t zeros[kSectorSize] = {};
  // The fill byte 0xE5 is not 0, so a directory left with it would read as full of entries; zeros
  // make it end at its first slot.
  for (std::int32_t k = 0; k < kDirectorySectors; ++k) {
    if (!writeAt(store, kDirectoryStart + k, zeros)) return false;
  }
  return true;
}

writing::Outcome addFlat(store::SectorStore* store, const writing::NewFile& file, bool replace) {
  std::uint8_t field[kNameSize + kExtensionSize];
  if (!fieldOf(file.name, file.nameLength, field)) return outcome(writing::Status::nameDoesNotFit);
  // An entry has no field for a kind or an address, so neither could be read back.
  if (file.kind != writing::FileKind::binary || file.hasLoad || file.hasExec)
    return outcome(writing::Status::notAllowed);
  Mounted m;
  if (!mount(*store, &m)) return outcome(writing::Status::damaged);
  std::int32_t slot = slotNamed(m, field);
  if (slot >= 0 && !replace) return outcome(writing::Status::exists);

  // Rounded up to whole sectors: 1000 bytes take (1000 + 511) / 512 = 2, and 0 bytes take none.
  const std::uint32_t length = (file.size + kSectorSize - 1u) / kSectorSize;
  // The first run long enough, and the longest run for the message.
  std::int32_t start = -1, longest = 0;
  // Goes through every free run, even after one fits, as `longest` is needed if the file is
  // refused. The sectors of a replaced file count as free here and can join with free ones beside
  // them.
  for (std::int32_t at = nextFree(m, kFirstData, slot); at < m.sectors;) {
    const std::int32_t end = runEnd(m, at, slot);
    if (end - at > longest) longest = end - at;
    // The first fit is kept; later, larger runs do not replace it.
    if (start < 0 && static_cast<std::uint32_t>(end - at) >= length) start = at;
    at = nextFree(m, end, slot);
  }
  // A file of no bytes holds no sector: on a full disk it takes the first
  // data sector as its start, which the reader's check of an entry accepts.
  if (start < 0 && length == 0) start = kFirstData;
  // A new entry goes right after the last. When all 112 slots are in use the slot stays -1 and the
  // file is refused below.
  if (slot < 0 && m.entries < kEntries) slot = m.entries;
  const std::uint64_t needed = std::uint64_t{length} * kSectorSize;
  std::uint64_t free = static_cast<std::uint64_t>(longest) * kSectorSize;
  // The free bytes reported are held to the largest size an entry can give, since a longer run
  // would not help such a file.
  if (file.size > kLargestFile) {
    return {writing::Status::noRoom, needed, free > kLargestFile ? kLargestFile : free};
  }
  // Either no slot or no run: a full directory is reported as noRoom too, whatever the longest run
  // is.
  if (slot < 0 || start < 0) return {writing::Status::noRoom, needed, free};

  // Looks for the whole run first, so that a missing sector is found before anything is
  // overwritten.
  for (std::uint32_t k = 0; k < length; ++k) {
    if (!present(*store, start + static_cast<std::int32_t>(k)))
      return outcome(writing::Status::damaged);
  }
  std::uint8_t bytes[kSectorSize];
  for (std::uint32_t k = 0; k < length; ++k) {
    const std::uint32_t at = k * kSectorSize;
    // For 1000 bytes the second sector has at = 512 and a piece of 488 bytes, followed by 24
    // zeros.
    const std::uint32_t piece = file.size - at < kSectorSize ? file.size - at : kSectorSize;
    // A whole sector of the file is stored from where it is; a part, with zeros after it.
    const std::uint8_t* sector = file.bytes + at;
    if (piece < kSectorSize) {
      std::memset(bytes, 0, sizeof bytes);
      if (piece > 0) std::memcpy(bytes, file.bytes + at, piece);
      sector = bytes;
    }
    if (!writeAt(store, start + static_cast<std::int32_t>(k), sector))
      return outcome(writing::Status::damaged);
  }
  // Taken before the edit, so that writeDirectory can tell which sectors changed.
  std::uint8_t before[sizeof m.directory];
  std::memcpy(before, m.directory, sizeof before);
  std::uint8_t* raw = m.directory + slot * kEntrySize;
  // Also sets the attributes and the byte at kStartByteOffset to 0. startOf adds that byte to the
  // word written below, so a leftover value would shift the file's start.
  std::memset(raw, 0, kEntrySize);
  std::memcpy(raw, field, sizeof field);
  d88::write16le(raw + kStartWordOffset, static_cast<std::uint16_t>(start));
  d88::write16le(raw + kFileSizeOffset, static_cast<std::uint16_t>(file.size));
  // The entry after a new last one ends the directory.
  if (slot == m.entries && slot + 1 < kEntries) m.directory[(slot + 1) * kEntrySize] = 0;
  if (!writeDirectory(store, m, before)) return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

writing::Outcome deleteFlat(store::SectorStore* store, const std::uint8_t* name, int length) {
  std::uint8_t field[kNameSize + kExtensionSize];
  // No entry can have a name that does not fit the field, so the answer is the same as for a name
  // not in the directory.
  if (!fieldOf(name, length, field)) return outcome(writing::Status::notFound);
  Mounted m;
  if (!mount(*store, &m)) return outcome(writing::Status::damaged);
  const std::int32_t slot = slotNamed(m, field);
  if (slot < 0) return outcome(writing::Status::notFound);
  std::uint8_t before[sizeof m.directory];
  std::memcpy(before, m.directory, sizeof before);
  // The entries after it move up by one, since a zero first byte in the middle would end the
  // directory there and lose them. With 5 entries and slot 1, entries 2 to 4 move to 1 to 3; for
  // the last slot nothing moves.
  std::memmove(m.directory + slot * kEntrySize, m.directory + (slot + 1) * kEntrySize,
               static_cast<std::size_t>((m.entries - slot - 1) * kEntrySize));
  // The last slot still holds a copy of the entry moved up, or the deleted one itself; clearing it
  // ends the directory one entry earlier. The file's sectors are not touched: without an entry
  // they are free.
  std::memset(m.directory + (m.entries - 1) * kEntrySize, 0, kEntrySize);
  if (!writeDirectory(store, m, before)) return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

writing::Status encodeFlatName(const char* utf8, std::uint8_t* out, int* length) {
  // Unlike the F-BASIC encoder this one gives an extension size, 3.
  return encodeJisName(utf8, kNameSize, kExtensionSize, out, length);
}
