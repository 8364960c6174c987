/*
 * Formats blank Hu-BASIC disks and adds or deletes files on a volume held in a sector store. An
 * add or a delete first mounts the volume into memory and refuses it unless its chains are sound.
 * It then works out the new FAT in a second copy, while the mounted one still describes the old
 * chains, and changes the directory entry in the mounted directory. Only when all is decided does
 * it write: file data first for an add, then the FAT, then the one directory sector that holds the
 * entry.
 */
#include "hubasic_write.h"

#include <cstring>

#include "blank_tracks.h"
#include "cluster_chain.h"
#include "hubasic.h"
#include "hubasic_layout.h"
#include "jis_name.h"
#include "little_endian.h"
#include "logical_sectors.h"
#include "store_sectors.h"
#include "stored_file.h"

// Media byte and sectors per track must equal those of a huGeometry entry, or formatHuBasic
// refuses the media. 2d has 40 × 2 × 16 = 1,280 sectors, just its 80 clusters; 2hd has 4,004, four
// more than its 250 clusters cover.
const writing::Media kHuBasicMedia[] = {
    {"2d", 40, 2, 16, 256, 0x00},
    {"2hd", 77, 2, 26, 256, 0x20},
};
const int kHuBasicMediaCount = sizeof kHuBasicMedia / sizeof kHuBasicMedia[0];

namespace {

using namespace hubasic_layout;

constexpr std::uint8_t kFormatFill = 0x00;
// The directory entry keeps the size in 16 bits.
constexpr std::uint32_t kLargestFile = 0xFFFF;

// The volume as read from the store. The FAT here stays as it was read, for walking old chains;
// changes go to a caller's copy. The directory is changed in place.
struct Mounted {
  const HuGeometry* g;
  std::uint8_t fat[2 * kHuSectorSize];
  std::uint8_t directory[kHuDirectorySectors * kHuSectorSize];
};

SectorPlace placeOf(const HuGeometry& g, std::int32_t ls) { return placeSector(sectorsOf(g), ls); }

store::RecordId idOf(const SectorPlace& p) {
  return {static_cast<std::uint8_t>(p.c), static_cast<std::uint8_t>(p.h),
          static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(kSizeCode)};
}

bool readAt(const store::SectorStore& s, const HuGeometry& g, std::int32_t ls, std::uint8_t* dest) {
  const SectorPlace p = placeOf(g, ls);
  return writing::readStoredSector(s, p.track, idOf(p), dest, kHuSectorSize);
}

// Lets an add find out that a sector is missing before it has written anything.
bool present(const store::SectorStore& s, const HuGeometry& g, std::int32_t ls) {
  const SectorPlace p = placeOf(g, ls);
  return store::findStored(s, p.track, idOf(p)) != nullptr;
}

bool writeAt(store::SectorStore* s, const HuGeometry& g, std::int32_t ls,
             const std::uint8_t* bytes) {
  const SectorPlace p = placeOf(g, ls);
  return store::writeSector(s, p.track, idOf(p), bytes, kHuSectorSize) == store::StoreResult::done;
}

// Sets cluster `k`'s value to `low`, its high part (2HD) to `high`.
void setFat(const HuGeometry& g, std::uint8_t* fat, std::uint32_t k, std::uint8_t low,
            std::uint8_t high = 0) {
  // On 2HD cluster 130 has its low part at 256 + 2 = 258 and its high part at 386. 2D has no high
  // parts, and its 80 clusters need none.
  const std::uint32_t at = fatAt(g, k);
  fat[at] = low;
  if (g.fatSectors == 2) fat[at + kClustersPerFatSector] = high;
}

// Links cluster `k` to `next`.
void linkTo(const HuGeometry& g, std::uint8_t* fat, std::uint32_t k, std::uint32_t next) {
  // Cluster 200 becomes low 72, high 1. The low part stays below 0x80, so a link cannot be taken
  // for an end mark.
  setFat(g, fat, k, static_cast<std::uint8_t>(next % kClustersPerFatSector),
         static_cast<std::uint8_t>(next / kClustersPerFatSector));
}

// Stricter than linkOf, which looks at the low part alone: on 2HD a low 0x00 with a high part set
// is not free here, so an add leaves that cluster alone.
bool isFree(const HuGeometry& g, const std::uint8_t* fat, std::uint32_t k) {
  const std::uint32_t at = fatAt(g, k);
  return fat[at] == kFree && (g.fatSectors == 1 || fat[at + kClustersPerFatSector] == 0);
}

// True when a file may take cluster `k`. On 2HD a link to cluster 128 would
// be the low part 0x00, which reads as free: that cluster is never taken.
bool takeable(const HuGeometry& g, std::uint32_t k) {
  return k >= static_cast<std::uint32_t>(g.systemClusters) &&
         (g.fatSectors == 1 || k % kClustersPerFatSector != 0);
}

bool inUse(const std::uint8_t* raw) { return raw[0] != kDeleted && raw[0] != kNeverUsed; }

// False for a track 0 with no records as well as for one with another sector size.
bool trackZeroIs256(const store::SectorStore& s) {
  bool any = false;
  for (std::int32_t k = 0; k < s.recordCount; ++k) {
    if (s.records[k].track != 0) continue;
    if (s.records[k].id.n != kSizeCode) return false;
    any = true;
  }
  return any;
}

// Unlike the reader's mount, this fails when a directory sector cannot be read: writeChanges puts
// whole sectors back, so each must hold the store's real bytes.
bool mountGeometry(const store::SectorStore& s, const HuGeometry& g, Mounted* m) {
  std::memset(m->fat, 0, sizeof m->fat);
  for (std::int32_t k = 0; k < g.fatSectors; ++k) {
    if (!readAt(s, g, g.fatStart + k, m->fat + k * kHuSectorSize)) return false;
  }
  if (!isValidHuFat(g, m->fat)) return false;
  m->g = &g;
  for (std::int32_t k = 0; k < kHuDirectorySectors; ++k) {
    if (!readAt(s, g, g.directoryStart + k, m->directory + k * kHuSectorSize)) return false;
  }
  return true;
}

// Mounts as the reader does, the media byte's geometry first; then checks
// that every file's chain holds its size, ends, and shares no cluster.
bool mount(const store::SectorStore& s, Mounted* m) {
  if (!trackZeroIs256(s)) return false;
  bool found = false;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (int k = 0; k < kHuGeometryCount && !found; ++k) {
      const HuGeometry& g = huGeometry(k);
      // Pass 0 takes the geometries whose media byte matches, pass 1 the others.
      if ((g.media == s.mediaType) == (pass == 0)) found = mountGeometry(s, g, m);
    }
  }
  if (!found) return false;
  // Tells the chain check which slots to walk, from which cluster and for how many sectors;
  // deleted, unused and folder slots are passed over. Without this check, freeing one file's chain
  // could free clusters that another file uses.
  const ChainReading<Mounted> reading{
      [](const std::uint8_t* raw) {
        return ChainStart{inUse(raw) && (raw[0] & kFolder) == 0, firstOf(raw),
                          (d88::read16le(raw + kSizeOffset) + kHuSectorSize - 1u) / kHuSectorSize};
      },
      [](const Mounted& v, std::uint32_t k) { return chainLinkOf(*v.g, v.fat, k); }};
  return chainsAreSound(*m, reading, static_cast<std::uint32_t>(m->g->clusterCount), m->directory,
                        kEntries, kEntrySize);
}

// Compares name and extension as one padded field of 16 bytes and gives the first match, or -1.
// Folders match too, so callers test the folder bit themselves.
std::int32_t slotNamed(const Mounted& m, const std::uint8_t* field) {
  for (int e = 0; e < kEntries; ++e) {
    const std::uint8_t* raw = m.directory + e * kEntrySize;
    if (inUse(raw) && std::memcmp(raw + kNameOffset, field, kNameSize + kExtensionSize) == 0)
      return e;
  }
  return -1;
}

// Lays the extension right behind the name, as in a directory entry (1 + 13 = 14), so the field
// can be compared and copied in one piece.
bool fieldOf(const std::uint8_t* name, int length, std::uint8_t* field) {
  return layJisName(name, length, field, kNameSize, field + kNameSize, kExtensionSize);
}

// Walks the chain in the mounted FAT and clears it in `fat`, which must be another buffer:
// clearing the links being walked would break the chain under the walk.
void freeChain(const Mounted& m, std::int32_t slot, std::uint8_t* fat) {
  walkChain(
      firstOf(m.directory + slot * kEntrySize), static_cast<std::uint32_t>(m.g->clusterCount),
      kWholeChain, [&m](std::uint32_t k) { return chainLinkOf(*m.g, m.fat, k); },
      [&m, fat](std::uint32_t k) { setFat(*m.g, fat, k, kFree); });
}

// Slot 19 lies in directory sector 2 (19 / 8), so that sector alone is written. The FAT goes
// first, so an added entry reaches the store only after its clusters are marked as taken.
bool writeChanges(store::SectorStore* s, const Mounted& m, const std::uint8_t* fat,
                  std::int32_t slot) {
  for (std::int32_t k = 0; k < m.g->fatSectors; ++k) {
    if (!writeAt(s, *m.g, m.g->fatStart + k, fat + k * kHuSectorSize)) return false;
  }
  const std::int32_t sector = slot / kEntriesPerSector;
  return writeAt(s, *m.g, m.g->directoryStart + sector, m.directory + sector * kHuSectorSize);
}

writing::Outcome outcome(writing::Status status) { return {status, 0, 0}; }

}  // namespace

bool formatHuBasic(store::SectorStore* store, const writing::Media& media, const char*) {
  const HuGeometry* g = nullptr;
  for (int k = 0; k < kHuGeometryCount; ++k) {
    const HuGeometry& candidate = huGeometry(k);
    if (candidate.media == media.mediaType && candidate.sectorsPerTrack == media.sectors &&
        media.heads == 2 && media.sectorBytes == kHuSectorSize) {
      g = &candidate;
    }
  }
  // Refused before the store is restarted, so unsupported media leaves its records as they were.
  if (g == nullptr) return false;
  writing::restartStore(store, media.mediaType);
  if (!layBlankTracks(store, media, kFormatFill)) return false;
  std::uint8_t sector[2 * kHuSectorSize];
  // 0xFF in the mode byte marks a slot as never used.
  std::memset(sector, 0xFF, kHuSectorSize);
  for (std::int32_t k = 0; k < kHuDirectorySectors; ++k) {
    if (!writeAt(store, *g, g->directoryStart + k, sector)) return false;
  }
  // Entries past the cluster count keep this mark and so do not look free: on 2D bytes 80 to 255
  // of the FAT sector. The loop below sets the real clusters.
  std::memset(sector, kLastLast, sizeof sector);
  for (std::int32_t k = 0; k < g->clusterCount; ++k) {
    const auto cluster = static_cast<std::uint32_t>(k);
    // The system clusters form one chain, 0 to 1 on 2D and 0 to 1 to 2 on 2HD, ending in 0x8F.
    // Left free, they would make the FAT invalid to both mounts.
    if (k + 1 < g->systemClusters) {
      linkTo(*g, sector, cluster, cluster + 1);
    } else {
      setFat(*g, sector, cluster, k + 1 == g->systemClusters ? kLastLast : kFree);
    }
  }
  for (std::int32_t k = 0; k < g->fatSectors; ++k) {
    if (!writeAt(store, *g, g->fatStart + k, sector + k * kHuSectorSize)) return false;
  }
  return true;
}

// Name, kind, volume, slot, room and the presence of every target sector are checked before the
// first write, so a refusal on those grounds leaves the store unchanged.
writing::Outcome addHuBasic(store::SectorStore* store, const writing::NewFile& file, bool replace) {
  std::uint8_t field[kNameSize + kExtensionSize];
  if (!fieldOf(file.name, file.nameLength, field)) return outcome(writing::Status::nameDoesNotFit);
  writing::StoredFile stored{};
  if (const writing::Status status = storedHuBasicFile(file, &stored);
      status != writing::Status::done) {
    return outcome(status);
  }
  const std::uint8_t mode = file.kind == writing::FileKind::program ? kProgram
                            : file.kind == writing::FileKind::ascii ? kAscii
                                                                    : kBinary;
  Mounted m;
  if (!mount(*store, &m)) return outcome(writing::Status::damaged);
  const HuGeometry& g = *m.g;
  std::int32_t slot = slotNamed(m, field);
  // A folder of the same name is never replaced, even when `replace` is set.
  if (slot >= 0 && (!replace || (m.directory[slot * kEntrySize] & kFolder) != 0))
    return outcome(writing::Status::exists);

  std::uint8_t fat[2 * kHuSectorSize];
  std::memcpy(fat, m.fat, sizeof fat);
  // The old file's clusters are freed in the copy before room is counted, so the new file may take
  // them again.
  if (slot >= 0) freeChain(m, slot, fat);
  const std::uint64_t size = writing::storedSize(stored);
  // An empty file still takes one cluster, because a first cluster that is free makes an entry
  // damaged.
  const std::uint64_t clusters = size == 0 ? 1 : (size + kClusterBytes - 1) / kClusterBytes;
  std::uint64_t free = 0;
  for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(g.clusterCount); ++k)
    free += takeable(g, k) && isFree(g, fat, k) ? 1 : 0;
  // Looks for a deleted or never used slot only when no entry is being replaced.
  for (int e = 0; e < kEntries && slot < 0; ++e) {
    if (!inUse(m.directory + e * kEntrySize)) slot = e;
  }
  if (slot < 0 || clusters > free || size > kLargestFile) {
    const std::uint64_t freeBytes = free * kClusterBytes;
    // For a file of 70,000 bytes the need is 18 clusters, 73,728 bytes; with more than 65,535
    // bytes free, 65,535 is given, since the size field and not the disk is the limit.
    return {writing::Status::noRoom, clusters * kClusterBytes,
            size > kLargestFile && freeBytes > kLargestFile ? kLargestFile : freeBytes};
  }

  std::uint32_t chain[kMaxChainClusters];
  std::uint32_t taken = 0;
  // Takes the lowest free clusters, which need not adjoin. The test is the one used for the count
  // above, so exactly `clusters` are found, at most 16 for 65,535 bytes.
  for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(g.clusterCount) && taken < clusters;
       ++k) {
    if (takeable(g, k) && isFree(g, fat, k)) chain[taken++] = k;
  }
  for (std::uint32_t i = 0; i + 1 < taken; ++i) linkTo(g, fat, chain[i], chain[i + 1]);
  const std::uint64_t sectors = (size + kHuSectorSize - 1) / kHuSectorSize;
  // 5,000 bytes are 20 sectors in 2 clusters: the last uses 20 - 16 = 4 and its mark is 0x83. An
  // empty file counts one sector, mark 0x80.
  const std::uint64_t lastUsed = sectors == 0 ? 1 : sectors - (clusters - 1) * kSectorsPerCluster;
  setFat(g, fat, chain[taken - 1], static_cast<std::uint8_t>(kLastFirst + lastUsed - 1));

  // A full pass over the targets before any data is written: a gap found halfway through writing
  // would leave a replaced file partly overwritten.
  for (std::uint32_t i = 0; i < taken; ++i) {
    const std::uint64_t used = i + 1 < taken ? kSectorsPerCluster : lastUsed;
    for (std::uint64_t s = 0; s < used; ++s) {
      if (!present(*store, g, static_cast<std::int32_t>(chain[i] * kSectorsPerCluster + s)))
        return outcome(writing::Status::damaged);
    }
  }
  writing::StoredCursor cursor{};
  std::uint8_t bytes[kHuSectorSize];
  for (std::uint32_t i = 0; i < taken; ++i) {
    const std::uint64_t used = i + 1 < taken ? kSectorsPerCluster : lastUsed;
    for (std::uint64_t s = 0; s < used; ++s) {
      const std::uint8_t* sector = writing::nextStored(stored, &cursor, bytes, kHuSectorSize);
      if (!writeAt(store, g, static_cast<std::int32_t>(chain[i] * kSectorsPerCluster + s), sector))
        return outcome(writing::Status::damaged);
    }
  }
  std::uint8_t* raw = m.directory + slot * kEntrySize;
  // Clears what a former entry left in the slot; bytes not set below stay zero.
  std::memset(raw, 0, kEntrySize);
  raw[0] = mode;
  std::memcpy(raw + kNameOffset, field, sizeof field);
  raw[kMarkOffset] = 0x20;
  // The size was held to 65,535 above, so the cast loses nothing.
  d88::write16le(raw + kSizeOffset, static_cast<std::uint16_t>(size));
  const std::uint16_t load = file.hasLoad ? file.load : 0;
  d88::write16le(raw + kLoadOffset, load);
  // Without an execution address the load address stands in, or 0 when there is neither.
  d88::write16le(raw + kExecOffset, file.hasExec ? file.exec : load);
  raw[kFirstClusterOffset] = static_cast<std::uint8_t>(chain[0] % kClustersPerFatSector);
  raw[kFirstClusterOffset + 1] = static_cast<std::uint8_t>(chain[0] / kClustersPerFatSector);
  if (!writeChanges(store, m, fat, slot)) return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

writing::Outcome deleteHuBasic(store::SectorStore* store, const std::uint8_t* name, int length) {
  std::uint8_t field[kNameSize + kExtensionSize];
  // A name that does not fit the field cannot be on the volume, so it is simply not found.
  if (!fieldOf(name, length, field)) return outcome(writing::Status::notFound);
  Mounted m;
  if (!mount(*store, &m)) return outcome(writing::Status::damaged);
  const std::int32_t slot = slotNamed(m, field);
  if (slot < 0 || (m.directory[slot * kEntrySize] & kFolder) != 0)
    return outcome(writing::Status::notFound);
  std::uint8_t fat[2 * kHuSectorSize];
  std::memcpy(fat, m.fat, sizeof fat);
  freeChain(m, slot, fat);
  // Only the mode byte changes: the slot's other bytes and the file's data sectors stay until an
  // add reuses them.
  m.directory[slot * kEntrySize] = kDeleted;
  if (!writeChanges(store, m, fat, slot)) return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

writing::Status encodeHuBasicName(const char* utf8, std::uint8_t* out, int* length) {
  return encodeJisName(utf8, kNameSize, kExtensionSize, out, length);
}

writing::Status storedHuBasicFile(const writing::NewFile& file, writing::StoredFile* stored) {
  *stored = writing::storedAsIs(file.bytes, file.size);
  if (file.kind == writing::FileKind::binary) return writing::Status::done;
  // Only a binary file may bring addresses; a program or text with either one is refused. A
  // program's bytes are stored unchanged, like a binary's.
  if (file.hasLoad || file.hasExec) return writing::Status::notAllowed;
  if (file.kind == writing::FileKind::ascii)
    *stored = writing::storedAsText(file.bytes, file.size, false);
  return writing::Status::done;
}
