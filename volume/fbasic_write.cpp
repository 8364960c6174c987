/*
 * Formats blank volumes and adds or deletes files in a sector store. A change first mounts the
 * volume into a Mounted copy, works on a second copy of the FAT, and only then writes back.
 * recordAt turns a cylinder and logical sector into a stored record for readAt, present and
 * writeAt, so the three agree on where a sector lies. Adding runs in a fixed order: name and kind,
 * mount, slot and clusters, a check that every sector is there, then data, FAT and directory.
 * Until the data is written, a refusal leaves the store as it was.
 */
#include "fbasic_write.h"

#include <cstring>

#include "blank_tracks.h"
#include "cluster_chain.h"
#include "fbasic.h"
#include "fbasic_layout.h"
#include "jis_name.h"
#include "little_endian.h"
#include "store_sectors.h"
#include "stored_file.h"

// Name, cylinders, heads, sectors per track, bytes per sector and media byte. formatFBasic checks
// for the same geometry, so a new row here also needs a change there.
const writing::Media kFBasicMedia[] = {
    {"2d", 40, 2, 16, 256, 0x00},
};
// The header declares the array without a size, so its users need the count from here.
const int kFBasicMediaCount = sizeof kFBasicMedia / sizeof kFBasicMedia[0];

namespace {

using namespace fbasic_layout;

// Has to equal kNeverUsed: formatting writes no directory sector of its own, so this fill is what
// makes the directory empty.
constexpr std::uint8_t kFormatFill = 0xFF;

// The FAT sector with its header, and the directory's sectors back to back, so that slot e starts
// at byte e * kEntrySize whichever sector it is in.
struct Mounted {
  std::uint8_t fat[kFBasicSectorSize];
  std::uint8_t directory[kFBasicDirectorySectors * kFBasicSectorSize];
};

// A track index (2 * cylinder + side) and the record's ID on that track.
struct Place {
  std::int32_t track;
  store::RecordId id;
};

// Where logical sector `s` (1 to 32) of cylinder `c` lies: side 1's at R s -
// 16, or at R s where that record is absent, as the reader finds it.
Place recordAt(const store::SectorStore& st, std::int32_t c, std::int32_t s) {
  const auto cylinder = static_cast<std::uint8_t>(c);
  if (s <= kSectorsPerSide) return {2 * c, {cylinder, 0, static_cast<std::uint8_t>(s), kSizeCode}};
  const Place low{2 * c + 1,
                  {cylinder, 1, static_cast<std::uint8_t>(s - kSectorsPerSide), kSizeCode}};
  const Place high{2 * c + 1, {cylinder, 1, static_cast<std::uint8_t>(s), kSizeCode}};
  // The high R is chosen only when the low one is absent and the high one is there. For s = 20
  // that is R 4 first, then R 20. With neither stored the low place is returned, and the caller's
  // own lookup then fails.
  return store::findStored(st, low.track, low.id) == nullptr &&
                 store::findStored(st, high.track, high.id) != nullptr
             ? high
             : low;
}

bool readAt(const store::SectorStore& st, std::int32_t c, std::int32_t s, std::uint8_t* dest) {
  const Place p = recordAt(st, c, s);
  return writing::readStoredSector(st, p.track, p.id, dest, kFBasicSectorSize);
}

// Lets addFBasic look for a sector without reading or changing it.
bool present(const store::SectorStore& st, std::int32_t c, std::int32_t s) {
  const Place p = recordAt(st, c, s);
  return store::findStored(st, p.track, p.id) != nullptr;
}

bool writeAt(store::SectorStore* st, std::int32_t c, std::int32_t s, const std::uint8_t* bytes) {
  const Place p = recordAt(*st, c, s);
  return store::writeSector(st, p.track, p.id, bytes, kFBasicSectorSize) ==
         store::StoreResult::done;
}

// Both marks count as unused, so deleted entries are skipped by name searches and their slots can
// be taken again.
bool inUse(const std::uint8_t* raw) { return raw[0] != kDeleted && raw[0] != kNeverUsed; }

// Mounts as the reader does (2D, a valid FAT); then checks that every
// entry's chain ends and no two share a cluster.
bool mount(const store::SectorStore& st, Mounted* m) {
  if (st.mediaType != kMedia2D || !readAt(st, kFatCylinder, kFatSector, m->fat) ||
      !isValidFBasicFat(m->fat)) {
    return false;
  }
  // Every directory sector has to be readable, even when the wanted entry is in the first one.
  for (std::int32_t k = 0; k < kFBasicDirectorySectors; ++k) {
    if (!readAt(st, kDirectoryCylinder, kDirectorySector + k, m->directory + k * kFBasicSectorSize))
      return false;
  }
  // The first function gives, for a raw entry, whether it is in use and its first cluster; the
  // second follows the FAT from one cluster to the next.
  const ChainReading<Mounted> reading{
      [](const std::uint8_t* raw) {
        return ChainStart{inUse(raw), raw[kFirstClusterOffset], 0};
      },
      [](const Mounted& v, std::uint32_t k) { return chainLinkOf(v.fat, k); }};
  // Adding and deleting rely on this check: with a cluster shared by two files, freeing one chain
  // would give away sectors of the other.
  return chainsAreSound(*m, reading, kFBasicClusters, m->directory, kEntries, kEntrySize);
}

// Compares the 8 name bytes only, not the type, so a program and a data file cannot be added under
// one name. Returns -1 when no entry in use matches.
std::int32_t slotNamed(const Mounted& m, const std::uint8_t* field) {
  for (int e = 0; e < kEntries; ++e) {
    const std::uint8_t* raw = m.directory + e * kEntrySize;
    if (inUse(raw) && std::memcmp(raw, field, kNameSize) == 0) return e;
  }
  return -1;
}

bool fieldOf(const std::uint8_t* name, int length, std::uint8_t* field) {
  return layJisName(name, length, field, kNameSize, nullptr, 0);
}

// The chain is followed in the mounted FAT while the marks go into the separate copy `fat`.
// Freeing in the table being walked would overwrite a link that the walk may still need.
void freeChain(const Mounted& m, std::int32_t slot, std::uint8_t* fat) {
  walkChain(
      m.directory[slot * kEntrySize + kFirstClusterOffset], kFBasicClusters, kWholeChain,
      [&m](std::uint32_t k) { return chainLinkOf(m.fat, k); },
      [fat](std::uint32_t k) { fat[kFatHeader + k] = kFree; });
}

bool writeChanges(store::SectorStore* st, const Mounted& m, const std::uint8_t* fat,
                  std::int32_t slot) {
  // Only the sector holding the slot is written: slot 10 is in directory sector 10 / 8 = 1, the
  // second one. The FAT goes first, and if it fails the directory is left alone.
  const std::int32_t sector = slot / kEntriesPerSector;
  return writeAt(st, kFatCylinder, kFatSector, fat) &&
         writeAt(st, kDirectoryCylinder, kDirectorySector + sector,
                 m.directory + sector * kFBasicSectorSize);
}

// For results with no sizes to report; only noRoom fills in the other two numbers.
writing::Outcome outcome(writing::Status status) { return {status, 0, 0}; }

// The stored form of `file`, its type and its ASCII byte.
writing::Status storedOf(const writing::NewFile& file, writing::StoredFile* stored,
                         std::uint8_t* type, std::uint8_t* ascii) {
  *stored = writing::storedAsIs(file.bytes, file.size);
  *ascii = 0x00;
  // Programs, data and text have no frame to hold an address, so one given with them is refused
  // instead of being dropped.
  if (file.kind != writing::FileKind::binary) {
    if (file.hasLoad || file.hasExec) return writing::Status::notAllowed;
    *type = file.kind == writing::FileKind::program ? kProgramType : kDataType;
    if (file.kind == writing::FileKind::ascii) {
      *stored = writing::storedAsText(file.bytes, file.size, true);
      *ascii = kAsciiMark;
    }
    return writing::Status::done;
  }
  *type = kMachineType;
  // The frame holds both addresses, and the load address can stand in for a missing execution
  // address but not the other way round.
  if (file.hasExec && !file.hasLoad) return writing::Status::notAllowed;
  // Without addresses the bytes are stored as they are, with no frame, though still under the
  // machine-language type.
  if (!file.hasLoad) return writing::Status::done;
  // The last byte may lie at 0xFFFF but not beyond: load 0xFF00 with 0x100 bytes passes, with
  // 0x101 it is refused.
  if (std::uint32_t{file.load} + file.size > 0x10000) return writing::Status::notAllowed;
  stored->head[0] = 0x00;
  d88::write16be(stored->head + 1, static_cast<std::uint16_t>(file.size));
  d88::write16be(stored->head + 3, file.load);
  stored->headLength = kFrameHead;
  stored->tail[0] = 0xFF;
  stored->tail[1] = 0x00;
  stored->tail[2] = 0x00;
  d88::write16be(stored->tail + 3, file.hasExec ? file.exec : file.load);
  stored->tailLength = kFrameTail;
  return writing::Status::done;
}

}  // namespace

bool formatFBasic(store::SectorStore* store, const writing::Media& media, const char*) {
  // Checked before restartStore, so media of another geometry leaves the store's records alone.
  if (media.mediaType != kMedia2D || media.cylinders != 40 || media.heads != 2 ||
      media.sectors != kSectorsPerSide || media.sectorBytes != kFBasicSectorSize) {
    return false;
  }
  // The order matters: the old records go, the blank tracks are laid, and only then can writeAt
  // find the ID and FAT sectors to fill.
  writing::restartStore(store, media.mediaType);
  if (!layBlankTracks(store, media, kFormatFill)) return false;
  std::uint8_t sector[kFBasicSectorSize];
  std::memset(sector, 0xFF, sizeof sector);
  const std::uint8_t id[] = {0x53, 0x20, 0x20, 0x01, 0x01};
  std::memcpy(sector, id, sizeof id);
  if (!writeAt(store, kIdCylinder, kIdSector, sector)) return false;
  // The same buffer now becomes the FAT. Filling it with kFree frees every cluster, and the first
  // header byte is then set to 0.
  std::memset(sector, kFree, sizeof sector);
  sector[0] = 0x00;
  return writeAt(store, kFatCylinder, kFatSector, sector);
}

writing::Outcome addFBasic(store::SectorStore* store, const writing::NewFile& file, bool replace) {
  std::uint8_t field[kNameSize];
  if (!fieldOf(file.name, file.nameLength, field)) return outcome(writing::Status::nameDoesNotFit);
  writing::StoredFile stored{};
  std::uint8_t type = 0, ascii = 0;
  if (const writing::Status status = storedOf(file, &stored, &type, &ascii);
      status != writing::Status::done) {
    return outcome(status);
  }
  Mounted m;
  if (!mount(*store, &m)) return outcome(writing::Status::damaged);
  std::int32_t slot = slotNamed(m, field);
  if (slot >= 0 && !replace) return outcome(writing::Status::exists);

  std::uint8_t fat[kFBasicSectorSize];
  std::memcpy(fat, m.fat, sizeof fat);
  // The replaced file's clusters count as free from here on, so a new version can fit on a disk
  // that is otherwise full.
  if (slot >= 0) freeChain(m, slot, fat);
  const std::uint64_t size = writing::storedSize(stored);
  // An empty file still takes one sector, so the chain has at least one cluster. A stored size of
  // 5000 bytes gives 20 sectors and 3 clusters.
  const std::uint64_t sectors = size == 0 ? 1 : (size + kFBasicSectorSize - 1) / kFBasicSectorSize;
  const std::uint64_t clusters = (sectors + kSectorsPerCluster - 1) / kSectorsPerCluster;
  std::uint64_t free = 0;
  for (std::uint32_t k = 0; k < kFBasicClusters; ++k) free += fat[kFatHeader + k] == kFree ? 1 : 0;
  // A replaced file keeps its slot; a new one takes the lowest deleted or never used slot.
  for (int e = 0; e < kEntries && slot < 0; ++e) {
    if (!inUse(m.directory + e * kEntrySize)) slot = e;
  }
  // A full directory also ends here, so noRoom can report more free bytes than are needed.
  if (slot < 0 || clusters > free) {
    return {writing::Status::noRoom, clusters * kClusterBytes, free * kClusterBytes};
  }

  // Cannot overflow: the check above keeps `clusters` within the free ones, which are at most
  // kFBasicClusters.
  std::uint32_t chain[kFBasicClusters];
  std::uint32_t taken = 0;
  for (std::uint32_t k = 0; k < kFBasicClusters && taken < clusters; ++k) {
    if (fat[kFatHeader + k] == kFree) chain[taken++] = k;
  }
  // Each cluster but the last names the next. For the chain 0, 2, 3 the byte of cluster 0 becomes
  // 2 and that of cluster 2 becomes 3.
  for (std::uint32_t i = 0; i + 1 < taken; ++i)
    fat[kFatHeader + chain[i]] = static_cast<std::uint8_t>(chain[i + 1]);
  // From 1 to 8. With 20 sectors in 3 clusters it is 20 - 16 = 4, and the last cluster's FAT byte
  // is 0xC3.
  const auto lastUsed = static_cast<std::int32_t>(sectors - (clusters - 1) * kSectorsPerCluster);
  fat[kFatHeader + chain[taken - 1]] = static_cast<std::uint8_t>(kLastFirst + lastUsed - 1);

  if (!present(*store, kFatCylinder, kFatSector)) return outcome(writing::Status::damaged);
  // Looks for every sector before any is written, so a missing one is found while the old contents
  // are still whole.
  for (std::uint32_t i = 0; i < taken; ++i) {
    const std::int32_t used = i + 1 < taken ? kSectorsPerCluster : lastUsed;
    const ClusterPlace place = placeOf(chain[i]);
    for (std::int32_t s = 0; s < used; ++s) {
      if (!present(*store, place.cylinder, place.sector + s))
        return outcome(writing::Status::damaged);
    }
  }
  // One cursor serves all clusters, so each call goes on where the one before stopped; restarting
  // it per cluster would repeat the file's beginning.
  writing::StoredCursor cursor{};
  std::uint8_t bytes[kFBasicSectorSize];
  for (std::uint32_t i = 0; i < taken; ++i) {
    const std::int32_t used = i + 1 < taken ? kSectorsPerCluster : lastUsed;
    const ClusterPlace place = placeOf(chain[i]);
    for (std::int32_t s = 0; s < used; ++s) {
      const std::uint8_t* sector = writing::nextStored(stored, &cursor, bytes, kFBasicSectorSize);
      if (!writeAt(store, place.cylinder, place.sector + s, sector))
        return outcome(writing::Status::damaged);
    }
  }
  std::uint8_t* raw = m.directory + slot * kEntrySize;
  // Clears what a former entry left in the slot, and leaves the fields not set below, the access
  // byte among them, at 0.
  std::memset(raw, 0, kEntrySize);
  std::memcpy(raw, field, sizeof field);
  raw[kTypeOffset] = type;
  raw[kAsciiOffset] = ascii;
  raw[kFirstClusterOffset] = static_cast<std::uint8_t>(chain[0]);
  if (!writeChanges(store, m, fat, slot)) return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

writing::Outcome deleteFBasic(store::SectorStore* store, const std::uint8_t* name, int length) {
  std::uint8_t field[kNameSize];
  // A name that cannot be laid out in the field cannot be in the directory either, hence notFound
  // and not nameDoesNotFit.
  if (!fieldOf(name, length, field)) return outcome(writing::Status::notFound);
  Mounted m;
  if (!mount(*store, &m)) return outcome(writing::Status::damaged);
  const std::int32_t slot = slotNamed(m, field);
  if (slot < 0) return outcome(writing::Status::notFound);
  std::uint8_t fat[kFBasicSectorSize];
  std::memcpy(fat, m.fat, sizeof fat);
  freeChain(m, slot, fat);
  // Only the first byte changes; the rest of the entry and the file's sectors keep their old
  // contents.
  m.directory[slot * kEntrySize] = kDeleted;
  if (!writeChanges(store, m, fat, slot)) return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

writing::Status encodeFBasicName(const char* utf8, std::uint8_t* out, int* length) {
  // The -1 stands where a layout with extensions gives their size.
  return encodeJisName(utf8, kNameSize, -1, out, length);
}

// Goes through the same storedOf as addFBasic, so both give the same bytes and the same refusals;
// the type and ASCII bytes are not needed here.
writing::Status storedFBasicFile(const writing::NewFile& file, writing::StoredFile* stored) {
  std::uint8_t type = 0, ascii = 0;
  return storedOf(file, stored, &type, &ascii);
}
