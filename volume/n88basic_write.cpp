/*
 * Formats N88-BASIC volumes in a sector store, and adds and deletes files there. A change mounts
 * the volume into a Mounted, which also checks that the chains are sound, and works on a copy of
 * the FAT and on the directory in memory. It then makes sure that the sectors it will write exist
 * before it writes the first. Data goes out first, then the FAT copies, then the one directory
 * sector that changed. The geometry and the meaning of FAT bytes come from the same layout helpers
 * the reader uses.
 */
#include "n88basic_write.h"

#include <cstring>

#include "blank_tracks.h"
#include "cluster_chain.h"
#include "jis_name.h"
#include "little_endian.h"
#include "logical_sectors.h"
#include "n88basic.h"
#include "n88basic_layout.h"
#include "store_sectors.h"
#include "stored_file.h"

// formatN88Basic pairs a row with a geometry by media byte, heads, sectors a track and sector
// size, so these must agree with the reader's table. The cylinders must yield its cluster count:
// on 2d, 40 × 2 tracks of 2 clusters make 160.
const writing::Media kN88BasicMedia[] = {
    {"2d", 40, 2, 16, 256, 0x00},
    {"1d", 40, 1, 16, 256, 0x30},
    {"2dd", 80, 2, 16, 256, 0x10},
    {"2hd", 77, 2, 26, 256, 0x20},
};
const int kN88BasicMediaCount = sizeof kN88BasicMedia / sizeof kN88BasicMedia[0];

namespace {

using namespace n88basic_layout;

// This byte is also kNeverUsed and kFree, so a freshly filled directory is already empty and needs
// no write of its own.
constexpr std::uint8_t kFormatFill = 0xFF;

// The volume of a store, as a change finds it.
struct Mounted {
  // Points into the reader's constant table, so it stays valid however long the Mounted lives.
  const N88Geometry* g;
  LogicalSectors map;
  std::uint8_t fat[kN88SectorSize];  // the first valid copy
  std::uint8_t directory[kMaxN88DirectorySectors * kN88SectorSize];
  // Slots in the directory, used or not: 12 × 16 = 192 on 2D, 22 × 16 = 352 on 2HD.
  std::int32_t entries;
};

SectorPlace placeOf(const Mounted& m, std::int32_t track, std::int32_t r) {
  return placeSector(m.map, sectorAt(*m.g, track, r));
}

// The place of sector `s` (0 up) of cluster `k`.
SectorPlace clusterSector(const Mounted& m, std::int32_t k, std::int32_t s) {
  return placeOf(m, clusterTrack(*m.g, k), clusterRecord(*m.g, k, s));
}

// The track index is not part of the ID, which is why the callers pass p.track beside it.
store::RecordId idOf(const SectorPlace& p) {
  return {static_cast<std::uint8_t>(p.c), static_cast<std::uint8_t>(p.h),
          static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(kSizeCode)};
}

bool readAt(const store::SectorStore& s, const SectorPlace& p, std::uint8_t* dest) {
  return writing::readStoredSector(s, p.track, idOf(p), dest, kN88SectorSize);
}

bool present(const store::SectorStore& s, const SectorPlace& p) {
  return store::findStored(s, p.track, idOf(p)) != nullptr;
}

bool writeAt(store::SectorStore* s, const SectorPlace& p, const std::uint8_t* bytes) {
  return store::writeSector(s, p.track, idOf(p), bytes, kN88SectorSize) == store::StoreResult::done;
}

// Picks the FAT copy as the reader does, but is stricter about the directory: one unreadable
// sector fails the mount, where the reader would go on with zeros. A change writes a whole
// directory sector back from this buffer, so its contents must be real.
bool mountGeometry(const store::SectorStore& s, const N88Geometry& g, Mounted* m) {
  m->g = &g;
  m->map = sectorsOf(g, writing::storeHasOddTracks(s));
  for (int copy = 0; copy < kFatCopies; ++copy) {
    if (!readAt(s, placeOf(*m, g.systemTrack, fatRecord(g, copy)), m->fat) ||
        !isValidN88Fat(g, m->fat)) {
      continue;
    }
    m->entries = g.directorySectors * kEntriesPerSector;
    for (std::int32_t r = 1; r <= g.directorySectors; ++r) {
      if (!readAt(s, placeOf(*m, g.systemTrack, r), m->directory + (r - 1) * kN88SectorSize))
        return false;
    }
    return true;
  }
  return false;
}

// Mounts as the reader does, the media byte's geometry first; then checks
// that every entry's chain ends and no two share a cluster.
bool mount(const store::SectorStore& s, Mounted* m) {
  bool found = false;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (int k = 0; k < kN88GeometryCount && !found; ++k) {
      const N88Geometry& g = n88Geometry(k);
      // Pass 0 takes the geometries whose media byte matches the store's, pass 1 the others.
      if ((g.media == s.mediaType) == (pass == 0)) found = mountGeometry(s, g, m);
    }
  }
  if (!found) return false;
  const ChainReading<Mounted> reading{
      [](const std::uint8_t* raw) {
        return ChainStart{raw[0] != kDeleted && raw[0] != kNeverUsed, raw[kFirstClusterOffset], 0};
      },
      [](const Mounted& v, std::uint32_t k) { return linkOf(*v.g, v.fat, k); }};
  // Soundness matters before a change: if two files shared a cluster, freeing one chain would give
  // away the other's data.
  return chainsAreSound(*m, reading, static_cast<std::uint32_t>(m->g->clusterCount), m->directory,
                        m->entries, kEntrySize);
}

// The first slot holding `field` (name and extension, 9 bytes); -1 for none.
std::int32_t slotNamed(const Mounted& m, const std::uint8_t* field) {
  for (std::int32_t e = 0; e < m.entries; ++e) {
    const std::uint8_t* raw = m.directory + e * kEntrySize;
    if (raw[0] == kDeleted || raw[0] == kNeverUsed) continue;
    // The comparison is of padded bytes, so case counts: "prog" and "PROG" are two files.
    if (std::memcmp(raw, field, kNameSize + kExtensionSize) == 0) return e;
  }
  return -1;
}

// Builds the 9 bytes that slotNamed compares and the entry stores: "AB.C" becomes "AB", four
// spaces, "C", two spaces. False when a part does not fit.
bool fieldOf(const std::uint8_t* name, int length, std::uint8_t* field) {
  return layJisName(name, length, field, kNameSize, field + kNameSize, kExtensionSize);
}

// Frees the chain of the entry in `slot` in `fat`.
void freeChain(const Mounted& m, std::int32_t slot, std::uint8_t* fat) {
  // Links are read from m.fat while the marks go into the separate `fat`, so freeing a cluster
  // cannot cut the walk short. The chain is known to end, since mount has checked it.
  walkChain(
      m.directory[slot * kEntrySize + kFirstClusterOffset],
      static_cast<std::uint32_t>(m.g->clusterCount), kWholeChain,
      [&m](std::uint32_t k) { return linkOf(*m.g, m.fat, k); },
      [fat](std::uint32_t k) { fat[k] = kFree; });
}

// Writes the clusters' bytes of `fat` into every copy, each keeping its
// bytes past the cluster count.
bool writeFats(store::SectorStore* s, const Mounted& m, const std::uint8_t* fat) {
  for (int copy = 0; copy < kFatCopies; ++copy) {
    const SectorPlace p = placeOf(m, m.g->systemTrack, fatRecord(*m.g, copy));
    std::uint8_t bytes[kN88SectorSize];
    readAt(*s, p, bytes);
    // The copies end up alike in these bytes, even one that was invalid or differed before the
    // change.
    std::memcpy(bytes, fat, static_cast<std::size_t>(m.g->clusterCount));
    if (!writeAt(s, p, bytes)) return false;
  }
  return true;
}

// Asked before the first write of a change, so that a missing copy stops it while the volume is
// still untouched.
bool fatsPresent(const store::SectorStore& s, const Mounted& m) {
  for (int copy = 0; copy < kFatCopies; ++copy) {
    if (!present(s, placeOf(m, m.g->systemTrack, fatRecord(*m.g, copy)))) return false;
  }
  return true;
}

// Writes back the directory sector that holds `slot`, so the entry must already be changed in
// m.directory. Slot 20 lies in sector 1, which is R 2 and starts at byte 256 of the buffer.
bool writeEntrySector(store::SectorStore* s, const Mounted& m, std::int32_t slot) {
  const std::int32_t sector = slot / kEntriesPerSector;
  return writeAt(s, placeOf(m, m.g->systemTrack, sector + 1),
                 m.directory + sector * kN88SectorSize);
}

// A result without sizes; the two numbers are filled in just for noRoom, in addN88Basic.
writing::Outcome outcome(writing::Status status) { return {status, 0, 0}; }

// The stored form of `file` and its attribute byte; notAllowed where the
// volume keeps no such thing.
writing::Status storedOf(const writing::NewFile& file, writing::StoredFile* stored,
                         std::uint8_t* attributes) {
  // An entry has no field for an execution address and the head written below has none either, so
  // it is refused for every kind.
  if (file.hasExec) return writing::Status::notAllowed;
  switch (file.kind) {
    case writing::FileKind::program:
      *stored = writing::storedAsIs(file.bytes, file.size);
      *attributes = kProgram;
      break;
    case writing::FileKind::ascii:
      *stored = writing::storedAsText(file.bytes, file.size, true);
      *attributes = kAscii;
      break;
    case writing::FileKind::binary:
      *stored = writing::storedAsIs(file.bytes, file.size);
      *attributes = kBinary;
      if (file.hasLoad) {
        // The end is one past the last byte: load 0xC000 with 0x100 bytes gives 0xC100, and the
        // head is 00 C0 00 C1. It must fit in 16 bits, so a file at 0xFF00 may hold at most 0xFF
        // bytes.
        const std::uint32_t end = std::uint32_t{file.load} + file.size;
        if (end > 0xFFFF) return writing::Status::notAllowed;
        d88::write16le(stored->head, file.load);
        d88::write16le(stored->head + 2, static_cast<std::uint16_t>(end));
        stored->headLength = 4;
      }
      return writing::Status::done;
  }
  // Reached by programs and ASCII files, which have no head to keep a load address in.
  return file.hasLoad ? writing::Status::notAllowed : writing::Status::done;
}

}  // namespace

// Lays a blank volume in three steps: every sector filled, then the ID sector, then the FAT
// copies. A geometry that does not match is refused while the store still has its old records; a
// later failure leaves it already restarted.
bool formatN88Basic(store::SectorStore* store, const writing::Media& media, const char*) {
  const N88Geometry* g = nullptr;
  for (int k = 0; k < kN88GeometryCount; ++k) {
    const N88Geometry& candidate = n88Geometry(k);
    if (candidate.media == media.mediaType && candidate.sides == media.heads &&
        candidate.sectorsPerTrack == media.sectors && media.sectorBytes == kN88SectorSize) {
      g = &candidate;
    }
  }
  if (g == nullptr) return false;
  writing::restartStore(store, media.mediaType);
  if (!layBlankTracks(store, media, kFormatFill)) return false;
  Mounted m{};
  m.g = g;
  // One-sided blanks keep cylinder C at track index 2 × C, so the 1D system track, 18, is at index
  // 36.
  m.map = sectorsOf(*g, false);
  std::uint8_t sector[kN88SectorSize];
  std::memset(sector, 0xFF, sizeof sector);
  // The ID sector is a single 0x00 followed by 0xFF to its end.
  sector[0] = 0x00;
  if (!writeAt(store, placeOf(m, g->systemTrack, idRecord(*g)), sector)) return false;
  std::memset(sector, kFree, sizeof sector);
  for (std::int32_t k = 0; k < g->clusterCount; ++k) {
    // Without these marks isValidN88Fat would turn the volume down at the next mount. On 2D they
    // are bytes 74 and 75.
    if (clusterTrack(*g, k) == g->systemTrack) sector[k] = kReserved;
  }
  return writeFats(store, m, sector);
}

// Works out the whole change in memory before it touches the store: name, stored form, mount,
// slot, then clusters. A refusal for the name, the kind, an existing file or lack of room
// therefore leaves the volume as it was.
writing::Outcome addN88Basic(store::SectorStore* store, const writing::NewFile& file,
                             bool replace) {
  std::uint8_t field[kNameSize + kExtensionSize];
  if (!fieldOf(file.name, file.nameLength, field)) return outcome(writing::Status::nameDoesNotFit);
  writing::StoredFile stored{};
  std::uint8_t attributes = 0;
  if (const writing::Status status = storedOf(file, &stored, &attributes);
      status != writing::Status::done) {
    return outcome(status);
  }
  Mounted m;
  if (!mount(*store, &m)) return outcome(writing::Status::damaged);
  const N88Geometry& g = *m.g;
  std::int32_t slot = slotNamed(m, field);
  if (slot >= 0 && !replace) return outcome(writing::Status::exists);

  std::uint8_t fat[kN88SectorSize];
  std::memcpy(fat, m.fat, sizeof fat);
  // The replaced file's clusters are freed before the count below, so the new file may use them
  // again and can fit on a full disk.
  if (slot >= 0) freeChain(m, slot, fat);
  const std::uint64_t size = writing::storedSize(stored);
  // An empty file still takes one sector: its entry needs a first cluster, and an end mark needs
  // at least one used sector. On 2D, 3,000 bytes take 12 sectors and so 2 clusters.
  const std::uint64_t sectors = size == 0 ? 1 : (size + kN88SectorSize - 1) / kN88SectorSize;
  const auto spc = static_cast<std::uint64_t>(g.sectorsPerCluster);
  const std::uint64_t clusters = (sectors + spc - 1) / spc;
  std::int32_t free = 0;
  for (std::int32_t k = 0; k < g.clusterCount; ++k) free += fat[k] == kFree ? 1 : 0;
  // A replaced file keeps its slot; otherwise the first deleted or never-used one is taken.
  for (std::int32_t e = 0; e < m.entries && slot < 0; ++e) {
    const std::uint8_t first = m.directory[e * kEntrySize];
    if (first == kDeleted || first == kNeverUsed) slot = e;
  }
  const std::uint64_t clusterBytes = spc * kN88SectorSize;
  // A full directory is reported as noRoom too, so the free bytes given can then exceed those
  // needed.
  if (slot < 0 || clusters > static_cast<std::uint64_t>(free)) {
    return {writing::Status::noRoom, clusters * clusterBytes,
            static_cast<std::uint64_t>(free) * clusterBytes};
  }

  // The free clusters nearest the system track: the tracks after it and
  // before it in turn, each track's clusters in order.
  std::uint8_t chain[kMaxChainClusters];
  std::int32_t taken = 0;
  const std::int32_t tracks = g.clusterCount / clustersPerTrack(g);
  // On 2D, with the system on track 37, d = 1, 2, 3, 4 gives tracks 38, 36, 39, 35. The bound of 2
  // × tracks lets one side go on after the other has run off the disk. So every free cluster can
  // be reached, and since there are enough of them, taken ends equal to clusters.
  for (std::int32_t d = 1; d < 2 * tracks && taken < static_cast<std::int32_t>(clusters); ++d) {
    const std::int32_t t = d % 2 == 1 ? g.systemTrack + (d + 1) / 2 : g.systemTrack - d / 2;
    if (t < 0 || t >= tracks) continue;
    for (std::int32_t k = t * clustersPerTrack(g);
         k < (t + 1) * clustersPerTrack(g) && taken < static_cast<std::int32_t>(clusters); ++k) {
      if (fat[k] == kFree) chain[taken++] = static_cast<std::uint8_t>(k);
    }
  }
  // Each cluster's byte names the next; the last gets its end mark below.
  for (std::int32_t i = 0; i + 1 < taken; ++i) fat[chain[i]] = chain[i + 1];
  // Between 1 and a full cluster: 12 sectors in 2 clusters of 8 leave 12 - 8 = 4, marked 0xC4.
  const auto lastUsed = static_cast<std::int32_t>(sectors - (clusters - 1) * spc);
  fat[chain[taken - 1]] = static_cast<std::uint8_t>(kLastCluster + lastUsed);

  // Every sector the change writes must be there before any is written.
  if (!fatsPresent(*store, m)) return outcome(writing::Status::damaged);
  // The last cluster's unused sectors are not written and so may be missing. Directory sectors
  // need no check here, as mount has read them all.
  for (std::int32_t i = 0; i < taken; ++i) {
    const std::int32_t used = i + 1 < taken ? g.sectorsPerCluster : lastUsed;
    for (std::int32_t s = 0; s < used; ++s) {
      if (!present(*store, clusterSector(m, chain[i], s))) return outcome(writing::Status::damaged);
    }
  }
  // The cursor carries the position in the stored bytes from one sector to the next, across
  // clusters, so the sectors must be written in chain order.
  writing::StoredCursor cursor{};
  std::uint8_t bytes[kN88SectorSize];
  for (std::int32_t i = 0; i < taken; ++i) {
    const std::int32_t used = i + 1 < taken ? g.sectorsPerCluster : lastUsed;
    for (std::int32_t s = 0; s < used; ++s) {
      const std::uint8_t* sector = writing::nextStored(stored, &cursor, bytes, kN88SectorSize);
      if (!writeAt(store, clusterSector(m, chain[i], s), sector))
        return outcome(writing::Status::damaged);
    }
  }
  std::uint8_t* raw = m.directory + slot * kEntrySize;
  std::memcpy(raw, field, sizeof field);
  raw[kAttributesOffset] = attributes;
  raw[kFirstClusterOffset] = chain[0];
  // Bytes 11 to 15 are cleared so that nothing of the slot's earlier entry remains.
  std::memset(raw + kFirstClusterOffset + 1, 0x00, kEntrySize - kFirstClusterOffset - 1);
  // For a new file, the entry appears on the volume only after its data and its chain are in
  // place.
  if (!writeFats(store, m, fat) || !writeEntrySector(store, m, slot))
    return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

writing::Outcome deleteN88Basic(store::SectorStore* store, const std::uint8_t* name, int length) {
  std::uint8_t field[kNameSize + kExtensionSize];
  // A name that does not fit the fields cannot be in the directory, so this is notFound and not
  // nameDoesNotFit.
  if (!fieldOf(name, length, field)) return outcome(writing::Status::notFound);
  Mounted m;
  if (!mount(*store, &m)) return outcome(writing::Status::damaged);
  const std::int32_t slot = slotNamed(m, field);
  if (slot < 0) return outcome(writing::Status::notFound);
  std::uint8_t fat[kN88SectorSize];
  std::memcpy(fat, m.fat, sizeof fat);
  freeChain(m, slot, fat);
  // Just the first byte changes; the rest of the name, the attribute and the first cluster stay in
  // the slot until it is reused.
  m.directory[slot * kEntrySize] = kDeleted;
  // The order of the tests is the order of the work: the copies' presence first, then the FAT,
  // then the directory sector.
  if (!fatsPresent(*store, m) || !writeFats(store, m, fat) || !writeEntrySector(store, m, slot))
    return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

writing::Status encodeN88BasicName(const char* utf8, std::uint8_t* out, int* length) {
  // The limits are the field sizes, so the longest result is 6 + 1 + 3 = 10 bytes, dot included.
  return encodeJisName(utf8, kNameSize, kExtensionSize, out, length);
}

// Goes through the same storedOf as addN88Basic, so both give the same bytes and refuse the same
// files; the attribute byte is dropped.
writing::Status storedN88BasicFile(const writing::NewFile& file, writing::StoredFile* stored) {
  std::uint8_t attributes = 0;
  return storedOf(file, stored, &attributes);
}
