#include "fat_write.h"

#include <cstring>
#include <ctime>

#include "blank_tracks.h"
#include "cp932_encode.h"
#include "fat.h"
#include "little_endian.h"
#include "logical_sectors.h"
#include "long_name.h"
#include "store_sectors.h"
#include "utf8_decode.h"
#include "volume_entry.h"

// clang-format off
const writing::Media kFatMedias[] = {
    {"160", 40, 1, 8, 512, 0x00},   {"180", 40, 1, 9, 512, 0x00},
    {"320", 40, 2, 8, 512, 0x00},   {"360", 40, 2, 9, 512, 0x00},
    {"640", 80, 2, 8, 512, 0x10},   {"720", 80, 2, 9, 512, 0x10},
    {"1200", 80, 2, 15, 512, 0x20}, {"1232", 77, 2, 8, 1024, 0x20},
    {"1440", 80, 2, 18, 512, 0x20},
};
// clang-format on
const int kFatMediaCount = sizeof kFatMedias / sizeof kFatMedias[0];

namespace {

// What mformat gives each media beyond its geometry, by kFatMedias' order.
struct FormatLayout {
  std::uint8_t sectorsPerCluster;
  std::uint16_t rootEntries;
  std::uint8_t media;
  std::uint16_t sectorsPerFat;
};
constexpr FormatLayout kFormatLayouts[] = {
    {1, 64, 0xFE, 1},  {1, 64, 0xFC, 2},  {2, 112, 0xFF, 1}, {2, 112, 0xFD, 2}, {2, 112, 0xFB, 2},
    {2, 112, 0xF9, 3}, {1, 224, 0xF9, 7}, {2, 448, 0xF0, 1}, {1, 224, 0xF0, 9},
};
static_assert(sizeof kFormatLayouts / sizeof kFormatLayouts[0] ==
                  sizeof kFatMedias / sizeof kFatMedias[0],
              "a layout for every media");

constexpr int kEntrySize = 32;
constexpr int kNameBytes = 11;
constexpr int kMaxSector = 1024;
constexpr int kMaxFatSize = 12 * 1024;      // a FAT of up to 12 sectors of 1024
constexpr int kMaxFolderBytes = 64 * 1024;  // 2048 entries: no floppy's folder holds more
constexpr int kMaxFolderSectors = kMaxFolderBytes / 128;
constexpr std::int32_t kMaxClusters = 4084;  // FAT12's most
constexpr std::uint32_t kEndOfChain = 0xFFF;
constexpr std::uint8_t kDeleted = 0xE5;
constexpr std::uint8_t kLongNameAttributes = 0x0F;
constexpr std::uint8_t kFolderAttribute = 0x10;
constexpr std::uint8_t kArchiveAttribute = 0x20;
constexpr std::uint8_t kLabelAttribute = 0x08;

// The volume as its boot record lays it out.
struct Geometry {
  std::int32_t bytesPerSector, sectorsPerCluster, reserved, fatCount, rootEntries, totalSectors;
  std::int32_t sectorsPerFat, rootStart, rootSectors, dataStart, clusterCount;
  LogicalSectors map;
};

// The sectors and FAT of one change, worked on in memory and written back whole.
struct Work {
  store::SectorStore* store;
  Geometry g;
  std::uint8_t fat[kMaxFatSize];
};

// One folder's entries, all its sectors in a row.
struct Folder {
  std::uint32_t cluster;  // 0: the root directory
  std::int32_t sectors[kMaxFolderSectors];
  std::int32_t sectorCount;
  std::uint8_t bytes[kMaxFolderBytes];
};

std::int32_t entriesOf(const Work& w, const Folder& folder) {
  return folder.sectorCount * w.g.bytesPerSector / kEntrySize;
}

bool readSector(const store::SectorStore& s, const Geometry& g, std::int32_t sector,
                std::uint8_t* dest) {
  if (sector < 0 || sector >= g.map.count) return false;
  const SectorPlace place = placeSector(g.map, sector);
  return writing::readStoredSector(
      s, place.track,
      store::RecordId{static_cast<std::uint8_t>(place.c), static_cast<std::uint8_t>(place.h),
                      static_cast<std::uint8_t>(place.r),
                      static_cast<std::uint8_t>(g.map.sizeCode)},
      dest, g.bytesPerSector);
}

bool writeSector(store::SectorStore* s, const Geometry& g, std::int32_t sector,
                 const std::uint8_t* bytes) {
  if (sector < 0 || sector >= g.map.count) return false;
  const SectorPlace place = placeSector(g.map, sector);
  return store::writeSector(
             s, place.track,
             store::RecordId{static_cast<std::uint8_t>(place.c), static_cast<std::uint8_t>(place.h),
                             static_cast<std::uint8_t>(place.r),
                             static_cast<std::uint8_t>(g.map.sizeCode)},
             bytes, static_cast<std::uint16_t>(g.bytesPerSector)) == store::StoreResult::done;
}

// A disk without a boot record, as the reader takes it: the standard layout
// of the media byte that begins its FAT (R 2 of track 0), of the first
// track's sector size and count.
bool standardLayout(const store::SectorStore& s, const store::StoredRecord& first, Geometry* g,
                    std::int32_t* spt, std::int32_t* heads) {
  const store::StoredRecord* fat =
      store::findStored(s, 0, store::RecordId{first.id.c, first.id.h, 2, first.id.n});
  if (fat == nullptr || fat->fill || fat->length < 3) return false;
  const std::uint8_t* head = s.data + fat->data;
  std::int32_t records = 0;
  for (std::int32_t k = 0; k < s.recordCount && s.records[k].track <= 0; ++k) ++records;
  FatLayout layout{};
  if (head[0] < 0xF8 || head[1] != 0xFF || head[2] != 0xFF ||
      !standardFatLayout(head[0], 128 << first.id.n, records, &layout)) {
    return false;
  }
  g->bytesPerSector = layout.bytesPerSector;
  g->sectorsPerCluster = layout.sectorsPerCluster;
  g->reserved = layout.reservedSectors;
  g->fatCount = layout.fatCount;
  g->rootEntries = layout.rootEntries;
  g->totalSectors = layout.totalSectors;
  g->sectorsPerFat = layout.sectorsPerFat;
  *spt = layout.sectorsPerTrack;
  *heads = layout.heads;
  return true;
}

// Reads the boot record (or the standard layout of a disk without one) and
// both FATs into `w`; false for a volume that cannot be written: no layout,
// or FAT copies that differ.
bool load(store::SectorStore* s, Work* w) {
  w->store = s;
  Geometry& g = w->g;
  std::uint8_t boot[kMaxSector];
  // Logical sector 0 is R 1 of track 0, whatever the geometry.
  const store::StoredRecord* first = nullptr;
  for (std::int32_t k = 0; k < s->recordCount && first == nullptr; ++k) {
    if (s->records[k].track == 0 && s->records[k].id.r == 1) first = &s->records[k];
  }
  if (first == nullptr || first->id.n > 3 || first->length < (128 << first->id.n)) return false;
  const std::int32_t sizeCode = first->id.n;
  const std::int32_t bps = 128 << sizeCode;
  if (first->fill) {
    std::memset(boot, first->fillByte, static_cast<std::size_t>(bps));
  } else {
    std::memcpy(boot, s->data + first->data, static_cast<std::size_t>(bps));
  }
  const bool jump = (boot[0] == 0xEB && boot[2] == 0x90) || boot[0] == 0xE9;
  g.bytesPerSector = d88::read16le(boot + 0x0B);
  g.sectorsPerCluster = boot[0x0D];
  g.reserved = d88::read16le(boot + 0x0E);
  g.fatCount = boot[0x10];
  g.rootEntries = d88::read16le(boot + 0x11);
  g.totalSectors = d88::read16le(boot + 0x13);
  if (g.totalSectors == 0)
    g.totalSectors = static_cast<std::int32_t>(d88::read32le(boot + 0x20) & 0xFFFFF);
  g.sectorsPerFat = d88::read16le(boot + 0x16);
  std::int32_t spt = d88::read16le(boot + 0x18);
  std::int32_t heads = d88::read16le(boot + 0x1A);
  const bool booted = jump && (g.bytesPerSector == 128 || g.bytesPerSector == 256 ||
                               g.bytesPerSector == 512 || g.bytesPerSector == 1024);
  if (!booted && !standardLayout(*s, *first, &g, &spt, &heads)) return false;
  const int spc = g.sectorsPerCluster;
  if (g.bytesPerSector != bps || spc < 1 || spc > 128 || (spc & (spc - 1)) != 0 || g.reserved < 1 ||
      g.fatCount < 1 || g.fatCount > 2 || g.rootEntries < 1 ||
      g.rootEntries * kEntrySize % bps != 0 || g.rootEntries * kEntrySize > kMaxFolderBytes ||
      g.sectorsPerFat < 1 || g.sectorsPerFat * bps > kMaxFatSize || spt < 1 || spt > 255 ||
      heads < 1 || heads > 2) {
    return false;
  }
  g.rootStart = g.reserved + g.fatCount * g.sectorsPerFat;
  g.rootSectors = g.rootEntries * kEntrySize / bps;
  g.dataStart = g.rootStart + g.rootSectors;
  if (g.totalSectors <= g.dataStart) return false;
  g.clusterCount = (g.totalSectors - g.dataStart) / spc;
  if (g.clusterCount < 1 || g.clusterCount > kMaxClusters ||
      (g.clusterCount + 2) * 3 / 2 + 1 > g.sectorsPerFat * bps) {
    return false;
  }
  g.map = LogicalSectors{spt, heads, heads == 1 && writing::storeHasOddTracks(*s), sizeCode,
                         g.totalSectors};
  std::uint8_t other[kMaxSector];
  for (std::int32_t k = 0; k < g.sectorsPerFat; ++k) {
    if (!readSector(*s, g, g.reserved + k, w->fat + k * bps)) return false;
    for (std::int32_t copy = 1; copy < g.fatCount; ++copy) {
      if (!readSector(*s, g, g.reserved + copy * g.sectorsPerFat + k, other) ||
          std::memcmp(other, w->fat + k * bps, static_cast<std::size_t>(bps)) != 0) {
        return false;
      }
    }
  }
  return true;
}

std::uint32_t entryOf(const Work& w, std::uint32_t cluster) {
  const std::uint32_t offset = cluster * 3 / 2;
  const std::uint32_t pair = d88::read16le(w.fat + offset);
  return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
}

void setEntry(Work* w, std::uint32_t cluster, std::uint32_t value) {
  const std::uint32_t offset = cluster * 3 / 2;
  std::uint8_t* p = w->fat + offset;
  if (cluster % 2 == 0) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>((p[1] & 0xF0) | (value >> 8 & 0x0F));
  } else {
    p[0] = static_cast<std::uint8_t>((p[0] & 0x0F) | (value << 4 & 0xF0));
    p[1] = static_cast<std::uint8_t>(value >> 4);
  }
}

bool isData(const Work& w, std::uint32_t cluster) {
  return cluster >= 2 && cluster <= static_cast<std::uint32_t>(w.g.clusterCount) + 1;
}

std::int32_t clusterStart(const Work& w, std::uint32_t cluster) {
  return w.g.dataStart + static_cast<std::int32_t>(cluster - 2) * w.g.sectorsPerCluster;
}

// The free clusters, counted up to `enough` (a file's clusters: more are no
// matter to it), and the lowest of them in `*first` (0 for none). Below
// `enough` the count is every free cluster.
std::uint32_t freeClusters(const Work& w, std::uint32_t enough, std::uint32_t* first) {
  std::uint32_t count = 0;
  *first = 0;
  for (std::uint32_t c = 2; count < enough && isData(w, c); ++c) {
    if (entryOf(w, c) != 0) continue;
    if (count++ == 0) *first = c;
  }
  return count;
}

// The first free cluster from `from` on; 0 for none.
std::uint32_t nextFree(const Work& w, std::uint32_t from) {
  for (std::uint32_t c = from < 2 ? 2 : from; isData(w, c); ++c) {
    if (entryOf(w, c) == 0) return c;
  }
  return 0;
}

// True when no cluster is held twice: the whole chain of every entry of
// every folder, files and folders alike, followed as the FAT links it, so
// that freeing one entry's chain never frees another's. A folder is queued
// when its chain is first held (one named twice shares its clusters and ends
// the walk), so each is walked once and the walk is bounded by the clusters,
// whatever the depth.
bool clustersHeldOnce(const Work& w) {
  bool held[kMaxClusters + 2] = {};
  std::uint16_t folders[kMaxClusters + 1];  // the root (0), then each folder met
  std::int32_t queued = 1;
  folders[0] = 0;
  const auto hold = [&w, &held](std::uint32_t first) {
    for (std::uint32_t c = first; isData(w, c); c = entryOf(w, c)) {
      if (held[c]) return false;
      held[c] = true;
    }
    return true;
  };
  std::uint8_t sector[kMaxSector];
  const std::int32_t perSector = w.g.bytesPerSector / kEntrySize;
  for (std::int32_t walked = 0; walked < queued; ++walked) {
    const std::uint32_t first = folders[walked];
    std::uint32_t cluster = first;
    std::int32_t at = first == 0 ? w.g.rootStart : clusterStart(w, first);
    std::int32_t left = first == 0 ? w.g.rootSectors : w.g.sectorsPerCluster;
    for (bool more = true; more;) {
      if (left == 0) {
        // Past the root's last sector, or the end of the folder's chain,
        // which hold() walked already: no loop.
        if (first == 0 || !isData(w, cluster = entryOf(w, cluster))) break;
        at = clusterStart(w, cluster);
        left = w.g.sectorsPerCluster;
      }
      if (!readSector(*w.store, w.g, at++, sector)) return false;
      --left;
      for (std::int32_t e = 0; e < perSector && more; ++e) {
        const std::uint8_t* raw = sector + e * kEntrySize;
        more = raw[0] != 0;
        if (!more || raw[0] == kDeleted || raw[0] == '.' ||
            (raw[11] & kLongNameAttributes) == kLongNameAttributes ||
            (raw[11] & kLabelAttribute) != 0) {
          continue;
        }
        const std::uint32_t start = d88::read16le(raw + 26);
        if (!hold(start)) return false;
        if ((raw[11] & kFolderAttribute) != 0 && isData(w, start))
          folders[queued++] = static_cast<std::uint16_t>(start);
      }
    }
  }
  return true;
}

// Frees the chain from `first`; false when it breaks off or loops (nothing
// is written then: the caller reports the volume damaged).
bool freeChain(Work* w, std::uint32_t first) {
  std::uint32_t cluster = first;
  for (std::int32_t steps = 0; cluster != 0; ++steps) {
    if (!isData(*w, cluster) || steps > w->g.clusterCount) return false;
    const std::uint32_t next = entryOf(*w, cluster);
    if (next == 0 || (next >= 0xFF0 && next < 0xFF8)) return false;
    setEntry(w, cluster, 0);
    cluster = next >= 0xFF8 ? 0 : next;
  }
  return true;
}

// Reads the folder whose chain starts at `cluster` (0: the root); false when
// its chain breaks off, loops or outgrows the room.
bool loadFolder(const Work& w, std::uint32_t cluster, Folder* folder) {
  folder->cluster = cluster;
  folder->sectorCount = 0;
  const std::int32_t bps = w.g.bytesPerSector;
  const auto take = [&](std::int32_t sector) {
    if ((folder->sectorCount + 1) * bps > kMaxFolderBytes) return false;
    folder->sectors[folder->sectorCount] = sector;
    if (!readSector(*w.store, w.g, sector, folder->bytes + folder->sectorCount * bps)) return false;
    ++folder->sectorCount;
    return true;
  };
  if (cluster == 0) {
    for (std::int32_t k = 0; k < w.g.rootSectors; ++k) {
      if (!take(w.g.rootStart + k)) return false;
    }
    return true;
  }
  for (std::int32_t steps = 0;; ++steps) {
    if (!isData(w, cluster) || steps > w.g.clusterCount) return false;
    for (std::int32_t k = 0; k < w.g.sectorsPerCluster; ++k) {
      if (!take(clusterStart(w, cluster) + k)) return false;
    }
    const std::uint32_t next = entryOf(w, cluster);
    if (next >= 0xFF8) return true;
    cluster = next;
  }
}

bool storeFolder(Work* w, const Folder& folder) {
  for (std::int32_t k = 0; k < folder.sectorCount; ++k) {
    if (!writeSector(w->store, w->g, folder.sectors[k], folder.bytes + k * w->g.bytesPerSector))
      return false;
  }
  return true;
}

bool storeFats(Work* w) {
  const Geometry& g = w->g;
  for (std::int32_t copy = 0; copy < g.fatCount; ++copy) {
    for (std::int32_t k = 0; k < g.sectorsPerFat; ++k) {
      if (!writeSector(w->store, g, g.reserved + copy * g.sectorsPerFat + k,
                       w->fat + k * g.bytesPerSector)) {
        return false;
      }
    }
  }
  return true;
}

// A component of a path: its UTF-8 bytes.
struct Component {
  const char* at;
  int length;
};

// Splits `path` into its components; false when it has more than `capacity`.
int splitPath(const std::uint8_t* path, int length, Component* parts, int capacity) {
  int count = 0;
  const char* text = reinterpret_cast<const char*>(path);
  int start = 0;
  for (int k = 0; k <= length; ++k) {
    if (k < length && text[k] != '/') continue;
    if (k > start) {
      if (count == capacity) return -1;
      parts[count++] = Component{text + start, k - start};
    }
    start = k + 1;
  }
  return count;
}

std::uint32_t upperAscii(std::uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool sameName(const char* a, int aLength, const char* b, int bLength) {
  if (aLength != bLength) return false;
  for (int k = 0; k < aLength; ++k) {
    if (upperAscii(static_cast<unsigned char>(a[k])) !=
        upperAscii(static_cast<unsigned char>(b[k])))
      return false;
  }
  return true;
}

// The 11 bytes of `name` when it is a short name exactly (upper case taken
// for lower, no character lost); false otherwise.
bool exactShortName(const Component& name, std::uint8_t* out) {
  std::memset(out, ' ', kNameBytes);
  const char* at = name.at;
  const char* end = name.at + name.length;
  int base = 0, extension = -1;
  while (at < end) {
    std::uint32_t c = 0;
    if (!nextUtf8(&at, end, &c)) return false;
    if (c == '.') {
      if (extension >= 0 || base == 0) return false;
      extension = 0;
      continue;
    }
    std::uint8_t bytes[2];
    const int n = cp932Bytes(upperAscii(c), bytes);
    if (n == 0 || c == ' ' || c == '+' || c == ',' || c == ';' || c == '=' || c == '[' ||
        c == ']') {
      return false;
    }
    int& used = extension >= 0 ? extension : base;
    if (used + n > (extension >= 0 ? 3 : 8)) return false;
    std::memcpy(out + (extension >= 0 ? 8 : 0) + used, bytes, static_cast<std::size_t>(n));
    used += n;
  }
  if (extension == 0) return false;
  if (out[0] == kDeleted) out[0] = 0x05;
  return base > 0;
}

// Where an entry of a folder starts: its first long-name slot, and its
// short entry.
struct Found {
  std::int32_t first, entry;
};

// Looks `name` up in `folder` by its long name or its short one; false for none.
bool findEntry(const Work& w, const Folder& folder, const Component& name, Found* found) {
  std::uint8_t shortName[kNameBytes];
  const bool hasShort = exactShortName(name, shortName);
  std::uint16_t units[kMaxLongNameSlots * kLongNameSlotUnits];
  char longName[kMaxLongNameSize];
  int slots = 0, expected = 0;
  std::int32_t slotStart = -1;
  std::uint8_t checksum = 0;
  const std::int32_t count = entriesOf(w, folder);
  for (std::int32_t k = 0; k < count; ++k) {
    const std::uint8_t* raw = folder.bytes + k * kEntrySize;
    if (raw[0] == 0) return false;
    if (raw[0] == kDeleted) {
      slots = 0;
      continue;
    }
    if ((raw[11] & kLongNameAttributes) == kLongNameAttributes) {
      const int ordinal = raw[0] & 0x3F;
      if ((raw[0] & 0x40) != 0 && ordinal >= 1 && ordinal <= kMaxLongNameSlots) {
        slots = ordinal;
        expected = ordinal;
        slotStart = k;
        checksum = raw[13];
      } else if (slots == 0 || ordinal != expected || raw[13] != checksum) {
        slots = 0;
        continue;
      }
      slotUnits(raw, units + (ordinal - 1) * kLongNameSlotUnits);
      expected = ordinal - 1;
      continue;
    }
    if ((raw[11] & kLabelAttribute) != 0) {
      slots = 0;
      continue;
    }
    const bool whole = slots > 0 && expected == 0 && checksum == shortNameChecksum(raw);
    if (whole && decodeLongName(units, slots * kLongNameSlotUnits, longName) &&
        sameName(longName, static_cast<int>(std::strlen(longName)), name.at, name.length)) {
      *found = Found{slotStart, k};
      return true;
    }
    if (hasShort && std::memcmp(raw, shortName, kNameBytes) == 0) {
      *found = Found{whole ? slotStart : k, k};
      return true;
    }
    slots = 0;
  }
  return false;
}

bool shortNameTaken(const Work& w, const Folder& folder, const std::uint8_t* name) {
  const std::int32_t count = entriesOf(w, folder);
  for (std::int32_t k = 0; k < count; ++k) {
    const std::uint8_t* raw = folder.bytes + k * kEntrySize;
    if (raw[0] == 0) return false;
    if (raw[0] == kDeleted || (raw[11] & kLongNameAttributes) == kLongNameAttributes) continue;
    if (std::memcmp(raw, name, kNameBytes) == 0) return true;
  }
  return false;
}

// The short entry of a name as mtools makes it: the characters of the
// name's base (up to its last dot) and of its extension, in upper case, with
// spaces, other dots and leading dots left out, characters that a short
// name cannot hold as '_'; the case bits where that loses nothing but case;
// else, or where a part is mixed in case, a long name too, and where
// something was lost, a numeric tail "~N" that no other short name of the
// folder has.
struct ShortName {
  std::uint8_t bytes[kNameBytes];
  std::uint8_t caseBits;
  bool needsLong;
};

bool makeShortName(const Work& w, const Folder& folder, const Component& name, ShortName* out) {
  const char* start = name.at;
  const char* end = name.at + name.length;
  bool lost = false;
  while (start < end && *start == '.') {
    ++start;
    lost = true;
  }
  const char* dot = nullptr;
  for (const char* p = start; p < end; ++p) {
    if (*p == '.') dot = p;
  }
  std::uint8_t base[8], extension[3];
  int baseLength = 0, extensionLength = 0;
  // Per part: lower-case letters met, upper-case letters met.
  bool lower[2] = {false, false}, upper[2] = {false, false};
  int baseCut = 0;  // the base's length at each character's end, to cut it whole
  int baseEnds[8];
  for (int part = 0; part < 2; ++part) {
    const char* at = part == 0 ? start : (dot == nullptr ? end : dot + 1);
    const char* stop = part == 0 ? (dot == nullptr ? end : dot) : end;
    std::uint8_t* into = part == 0 ? base : extension;
    int& used = part == 0 ? baseLength : extensionLength;
    const int room = part == 0 ? 8 : 3;
    while (at < stop) {
      std::uint32_t c = 0;
      if (!nextUtf8(&at, stop, &c)) return false;
      if (c == ' ' || c == '.') {
        lost = true;
        continue;
      }
      if (c >= 'a' && c <= 'z') lower[part] = true;
      if (c >= 'A' && c <= 'Z') upper[part] = true;
      std::uint8_t bytes[2];
      int n = cp932Bytes(upperAscii(c), bytes);
      if (n == 0 || c == '+' || c == ',' || c == ';' || c == '=' || c == '[' || c == ']') {
        bytes[0] = '_';
        n = 1;
        lost = true;
      }
      if (used + n > room) {
        lost = true;
        break;
      }
      std::memcpy(into + used, bytes, static_cast<std::size_t>(n));
      used += n;
      if (part == 0) baseEnds[baseCut++] = used;
    }
  }
  if (baseLength == 0) {
    base[0] = '_';
    baseLength = 1;
    baseEnds[baseCut++] = 1;
    lost = true;
  }
  std::memset(out->bytes, ' ', kNameBytes);
  std::memcpy(out->bytes + 8, extension, static_cast<std::size_t>(extensionLength));
  out->caseBits = 0;
  const bool mixed = (lower[0] && upper[0]) || (lower[1] && upper[1]);
  out->needsLong = lost || mixed;
  if (!lost) {
    std::memcpy(out->bytes, base, static_cast<std::size_t>(baseLength));
    if (!mixed) {
      out->caseBits = static_cast<std::uint8_t>((lower[0] ? 0x08 : 0) | (lower[1] ? 0x10 : 0));
    }
    if (out->bytes[0] == kDeleted) out->bytes[0] = 0x05;
    return true;
  }
  for (std::uint32_t tail = 1; tail < 1000000; ++tail) {
    char digits[8];
    int digitCount = 0;
    for (std::uint32_t v = tail; v > 0; v /= 10)
      digits[digitCount++] = static_cast<char>('0' + v % 10);
    const int tailLength = digitCount + 1;
    int keep = 0;  // whole characters of the base that leave room for the tail
    for (int k = 0; k < baseCut && baseEnds[k] + tailLength <= 8; ++k) keep = baseEnds[k];
    std::memset(out->bytes, ' ', 8);
    std::memcpy(out->bytes, base, static_cast<std::size_t>(keep));
    out->bytes[keep] = '~';
    for (int k = 0; k < digitCount; ++k)
      out->bytes[keep + 1 + k] = static_cast<std::uint8_t>(digits[digitCount - 1 - k]);
    if (out->bytes[0] == kDeleted) out->bytes[0] = 0x05;
    if (!shortNameTaken(w, folder, out->bytes)) return true;
  }
  return false;
}

// The UTF-16 units of `name`; their count, or -1 past kMaxLongNameUnits.
int utf16Units(const Component& name, std::uint16_t* units) {
  int count = 0;
  const char* at = name.at;
  const char* end = name.at + name.length;
  while (at < end) {
    std::uint32_t c = 0;
    if (!nextUtf8(&at, end, &c)) return -1;
    if (c >= 0x10000) {
      if (count + 2 > kMaxLongNameUnits) return -1;
      units[count++] = static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10));
      units[count++] = static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      if (count + 1 > kMaxLongNameUnits) return -1;
      units[count++] = static_cast<std::uint16_t>(c);
    }
  }
  return count;
}

// The DOS date and time of `when` (-1: now) in local time, as DOS keeps it:
// from 1980, seconds in steps of two.
void dosStamp(std::int64_t when, std::uint16_t* date, std::uint16_t* time) {
  std::time_t t = when < 0 ? std::time(nullptr) : static_cast<std::time_t>(when);
  // The reentrant form: it is safe on threads, and glibc's looks up the
  // zone once, where localtime() looks at /etc/localtime on every call.
  std::tm room{};
#ifdef _WIN32
  const std::tm* local = localtime_s(&room, &t) == 0 ? &room : nullptr;
#else
  const std::tm* local = localtime_r(&t, &room);
#endif
  if (local == nullptr || local->tm_year < 80) {
    *date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01, the first day DOS can keep
    *time = 0;
    return;
  }
  const int year = local->tm_year - 80 > 127 ? 127 : local->tm_year - 80;
  *date = static_cast<std::uint16_t>(year << 9 | (local->tm_mon + 1) << 5 | local->tm_mday);
  *time = static_cast<std::uint16_t>(local->tm_hour << 11 | local->tm_min << 5 | local->tm_sec / 2);
}

void fillEntry(std::uint8_t* raw, const std::uint8_t* name, std::uint8_t attributes,
               std::uint8_t caseBits, std::uint16_t date, std::uint16_t time, std::uint32_t cluster,
               std::uint32_t size) {
  std::memset(raw, 0, kEntrySize);
  std::memcpy(raw, name, kNameBytes);
  raw[11] = attributes;
  raw[12] = caseBits;
  // As mtools writes them: created and last read when last modified.
  d88::write16le(raw + 14, time);
  d88::write16le(raw + 16, date);
  d88::write16le(raw + 18, date);
  d88::write16le(raw + 22, time);
  d88::write16le(raw + 24, date);
  d88::write16le(raw + 26, static_cast<std::uint16_t>(cluster));
  d88::write32le(raw + 28, size);
}

// Where a slot keeps its units: 5 from byte 1, 6 from byte 14, 2 from byte 28.
constexpr int kUnitOffsets[kLongNameSlotUnits] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

// The first run of `count` free entries of `folder`; -1 for none.
std::int32_t freeRun(const Work& w, const Folder& folder, std::int32_t count) {
  const std::int32_t entries = entriesOf(w, folder);
  std::int32_t run = 0;
  for (std::int32_t k = 0; k < entries; ++k) {
    const std::uint8_t first = folder.bytes[k * kEntrySize];
    if (first == 0) return entries - k >= count - run ? k - run : -1;
    run = first == kDeleted ? run + 1 : 0;
    if (run == count) return k - count + 1;
  }
  return -1;
}

// Grows `folder` (not the root) by one zeroed cluster; false when no cluster is free or the
// folder has no room left.
bool growFolder(Work* w, Folder* folder) {
  const std::int32_t bps = w->g.bytesPerSector;
  if ((folder->sectorCount + w->g.sectorsPerCluster) * bps > kMaxFolderBytes) return false;
  const std::uint32_t fresh = nextFree(*w, 2);
  if (fresh == 0) return false;
  std::uint32_t last = folder->cluster;
  while (entryOf(*w, last) < 0xFF8) last = entryOf(*w, last);
  setEntry(w, last, fresh);
  setEntry(w, fresh, kEndOfChain);
  for (std::int32_t k = 0; k < w->g.sectorsPerCluster; ++k) {
    folder->sectors[folder->sectorCount] = clusterStart(*w, fresh) + k;
    std::memset(folder->bytes + folder->sectorCount * bps, 0, static_cast<std::size_t>(bps));
    ++folder->sectorCount;
  }
  return true;
}

// Writes the entries of `name` into `folder`: its long-name slots where it
// needs them, then its short entry `raw` (its name bytes taken from `alias`).
// False when the folder has no room (a root directory, or no cluster to grow by).
bool placeEntries(Work* w, Folder* folder, const Component& name, const ShortName& alias,
                  std::uint8_t* raw, std::int32_t* at) {
  std::uint16_t units[kMaxLongNameUnits + 1];
  int slots = 0, unitCount = 0;
  if (alias.needsLong) {
    unitCount = utf16Units(name, units);
    if (unitCount < 0) return false;
    slots = (unitCount + kLongNameSlotUnits - 1) / kLongNameSlotUnits;
  }
  std::int32_t start = freeRun(*w, *folder, slots + 1);
  while (start < 0 && folder->cluster != 0) {
    if (!growFolder(w, folder)) return false;
    start = freeRun(*w, *folder, slots + 1);
  }
  if (start < 0) return false;
  std::memcpy(raw, alias.bytes, kNameBytes);
  raw[12] = alias.caseBits;
  const std::uint8_t checksum = shortNameChecksum(alias.bytes);
  for (int s = 0; s < slots; ++s) {
    const int ordinal = slots - s;
    std::uint8_t* slot = folder->bytes + (start + s) * kEntrySize;
    std::memset(slot, 0, kEntrySize);
    slot[0] = static_cast<std::uint8_t>(ordinal | (s == 0 ? 0x40 : 0));
    slot[11] = kLongNameAttributes;
    slot[13] = checksum;
    for (int u = 0; u < kLongNameSlotUnits; ++u) {
      const int index = (ordinal - 1) * kLongNameSlotUnits + u;
      const std::uint16_t unit =
          index < unitCount ? units[index] : (index == unitCount ? 0 : 0xFFFF);
      d88::write16le(slot + kUnitOffsets[u], unit);
    }
  }
  std::memcpy(folder->bytes + (start + slots) * kEntrySize, raw, kEntrySize);
  *at = start + slots;
  return true;
}

void markDeleted(Folder* folder, const Found& found) {
  for (std::int32_t k = found.first; k <= found.entry; ++k)
    folder->bytes[k * kEntrySize] = kDeleted;
}

// Walks `parts` (all but the last, `count` - 1 of them) down from the root
// into `folder`, making the missing folders with time `when` when `make`.
writing::Status enterPath(Work* w, const Component* parts, int count, bool make, std::int64_t when,
                          Folder* folder) {
  if (!loadFolder(*w, 0, folder)) return writing::Status::damaged;
  for (int k = 0; k + 1 < count; ++k) {
    Found found{};
    std::uint32_t cluster = 0;
    if (findEntry(*w, *folder, parts[k], &found)) {
      const std::uint8_t* raw = folder->bytes + found.entry * kEntrySize;
      if ((raw[11] & kFolderAttribute) == 0) return writing::Status::exists;  // a file of that name
      cluster = d88::read16le(raw + 26);
    } else {
      if (!make) return writing::Status::notFound;
      ShortName alias{};
      if (!makeShortName(*w, *folder, parts[k], &alias)) return writing::Status::badCharacter;
      cluster = nextFree(*w, 2);
      if (cluster == 0) return writing::Status::noRoom;
      setEntry(w, cluster, kEndOfChain);
      std::uint16_t date = 0, time = 0;
      dosStamp(when, &date, &time);
      std::uint8_t raw[kEntrySize];
      fillEntry(raw, alias.bytes, kFolderAttribute, 0, date, time, cluster, 0);
      std::int32_t at = 0;
      if (!placeEntries(w, folder, parts[k], alias, raw, &at)) return writing::Status::noRoom;
      // The new folder: "." and "..", zeros after them.
      std::uint8_t sector[kMaxSector];
      for (std::int32_t s = 0; s < w->g.sectorsPerCluster; ++s) {
        std::memset(sector, 0, sizeof sector);
        if (s == 0) {
          std::uint8_t dot[kNameBytes], dotDot[kNameBytes];
          std::memset(dot, ' ', kNameBytes);
          std::memset(dotDot, ' ', kNameBytes);
          dot[0] = '.';
          dotDot[0] = dotDot[1] = '.';
          fillEntry(sector, dot, kFolderAttribute, 0, date, time, cluster, 0);
          fillEntry(sector + kEntrySize, dotDot, kFolderAttribute, 0, date, time, folder->cluster,
                    0);
        }
        if (!writeSector(w->store, w->g, clusterStart(*w, cluster) + s, sector))
          return writing::Status::damaged;
      }
      if (!storeFolder(w, *folder)) return writing::Status::damaged;
    }
    if (!loadFolder(*w, cluster, folder)) return writing::Status::damaged;
  }
  return writing::Status::done;
}

writing::Outcome outcome(writing::Status status) { return writing::Outcome{status, 0, 0}; }

}  // namespace

bool formatFat(store::SectorStore* store, const writing::Media& media, const char* label) {
  int row = 0;
  while (row < kFatMediaCount && std::strcmp(kFatMedias[row].name, media.name) != 0) ++row;
  if (row == kFatMediaCount) return false;
  const writing::Media& m = kFatMedias[row];
  const FormatLayout& f = kFormatLayouts[row];
  std::uint8_t labelBytes[kNameBytes];
  std::memset(labelBytes, ' ', kNameBytes);
  const bool labelled = label != nullptr && label[0] != '\0';
  if (labelled) {
    const char* at = label;
    const char* end = label + std::strlen(label);
    int used = 0;
    while (at < end) {
      std::uint32_t c = 0;
      std::uint8_t bytes[2];
      if (!nextUtf8(&at, end, &c)) return false;
      const int n = c < 0x20 || std::strchr("\"*+,./:;<=>?[\\]|",
                                            static_cast<int>(c < 0x80 ? c : 1)) != nullptr
                        ? 0
                        : cp932Bytes(upperAscii(c), bytes);
      if (n == 0 || used + n > kNameBytes) return false;
      std::memcpy(labelBytes + used, bytes, static_cast<std::size_t>(n));
      used += n;
    }
  }
  if (!layBlankTracks(store, m, 0x00)) return false;
  const std::int32_t bps = m.sectorBytes;
  const std::int32_t total = m.cylinders * m.heads * m.sectors;
  std::uint8_t boot[kMaxSector] = {};
  boot[0] = 0xEB;
  boot[1] = 0x3C;
  boot[2] = 0x90;
  std::memcpy(boot + 3, "D88PACK ", 8);
  d88::write16le(boot + 0x0B, static_cast<std::uint16_t>(bps));
  boot[0x0D] = f.sectorsPerCluster;
  d88::write16le(boot + 0x0E, 1);
  boot[0x10] = 2;
  d88::write16le(boot + 0x11, f.rootEntries);
  d88::write16le(boot + 0x13, static_cast<std::uint16_t>(total));
  boot[0x15] = f.media;
  d88::write16le(boot + 0x16, f.sectorsPerFat);
  d88::write16le(boot + 0x18, static_cast<std::uint16_t>(m.sectors));
  d88::write16le(boot + 0x1A, static_cast<std::uint16_t>(m.heads));
  // The extended boot record: drive 0, its signature, a serial number made
  // from the label and the media, so that the same command makes the same disk.
  boot[0x26] = 0x29;
  std::uint32_t serial = 2166136261u;
  for (const std::uint8_t b : labelBytes) serial = (serial ^ b) * 16777619u;
  for (const char* p = m.name; *p != '\0'; ++p)
    serial = (serial ^ static_cast<std::uint8_t>(*p)) * 16777619u;
  d88::write32le(boot + 0x27, serial);
  std::memcpy(boot + 0x2B,
              labelled ? labelBytes : reinterpret_cast<const std::uint8_t*>("NO NAME    "),
              kNameBytes);
  std::memcpy(boot + 0x36, "FAT12   ", 8);
  // No system on the disk: its boot code waits.
  boot[0x3E] = 0xEB;
  boot[0x3F] = 0xFE;
  boot[510] = 0x55;
  boot[511] = 0xAA;
  Geometry g{};
  g.bytesPerSector = bps;
  g.map = LogicalSectors{m.sectors, m.heads, false, sizeCodeOfBytes(bps), total};
  if (!writeSector(store, g, 0, boot)) return false;
  std::uint8_t sector[kMaxSector] = {};
  sector[0] = f.media;
  sector[1] = 0xFF;
  sector[2] = 0xFF;
  for (int copy = 0; copy < 2; ++copy) {
    if (!writeSector(store, g, 1 + copy * f.sectorsPerFat, sector)) return false;
  }
  if (labelled) {
    std::memset(sector, 0, sizeof sector);
    fillEntry(sector, labelBytes, kLabelAttribute, 0, 0, 0, 0, 0);
    if (!writeSector(store, g, 1 + 2 * f.sectorsPerFat, sector)) return false;
  }
  return true;
}

writing::Status encodeFatName(const char* utf8, std::uint8_t* out, int* length) {
  const int size = static_cast<int>(std::strlen(utf8));
  if (size >= kMaxFatPathSize) return writing::Status::nameDoesNotFit;
  Component parts[kMaxFolderDepth + 1];
  const int count =
      splitPath(reinterpret_cast<const std::uint8_t*>(utf8), size, parts, kMaxFolderDepth + 1);
  if (count < 0) return writing::Status::nameDoesNotFit;
  if (count == 0) return writing::Status::badCharacter;
  int used = 0;
  for (int k = 0; k < count; ++k) {
    const Component& part = parts[k];
    const char* at = part.at;
    const char* end = part.at + part.length;
    std::uint32_t c = 0, last = 0;
    while (at < end) {
      if (!nextUtf8(&at, end, &c)) return writing::Status::badCharacter;
      if (c < 0x20 || c == 0x7F ||
          (c < 0x80 && std::strchr("\"*:<>?\\|", static_cast<int>(c)) != nullptr))
        return writing::Status::badCharacter;
      last = c;
    }
    if (last == '.' || last == ' ') return writing::Status::badCharacter;
    std::uint16_t units[kMaxLongNameUnits + 1];
    if (utf16Units(part, units) < 0) return writing::Status::nameDoesNotFit;
    if (k > 0) out[used++] = '/';
    std::memcpy(out + used, part.at, static_cast<std::size_t>(part.length));
    used += part.length;
  }
  *length = used;
  return writing::Status::done;
}

writing::Outcome addFat(store::SectorStore* store, const writing::NewFile& file, bool replace) {
  static_assert(sizeof(Work) + sizeof(Folder) < 128 * 1024, "a change's work fits a stack");
  Work w;
  if (!load(store, &w)) return outcome(writing::Status::damaged);
  if (file.hasLoad || file.hasExec || file.kind != writing::FileKind::binary)
    return outcome(writing::Status::notAllowed);
  Component parts[kMaxFolderDepth + 1];
  const int count = splitPath(file.name, file.nameLength, parts, kMaxFolderDepth + 1);
  if (count <= 0) return outcome(writing::Status::badCharacter);
  Folder folder;
  const writing::Status entered = enterPath(&w, parts, count, true, file.modified, &folder);
  if (entered != writing::Status::done) return outcome(entered);
  const Component& name = parts[count - 1];
  Found found{};
  if (findEntry(w, folder, name, &found)) {
    const std::uint8_t* raw = folder.bytes + found.entry * kEntrySize;
    if (!replace || (raw[11] & kFolderAttribute) != 0) return outcome(writing::Status::exists);
    const std::uint32_t first = d88::read16le(raw + 26);
    if (first != 0 && !freeChain(&w, first)) return outcome(writing::Status::damaged);
    markDeleted(&folder, found);
  }
  const auto clusterBytes = static_cast<std::uint32_t>(w.g.sectorsPerCluster * w.g.bytesPerSector);
  const std::uint32_t clusters = (file.size + clusterBytes - 1) / clusterBytes;
  std::uint32_t from = 0;
  const std::uint32_t available = freeClusters(w, clusters, &from);
  if (clusters > available) {
    return writing::Outcome{writing::Status::noRoom, std::uint64_t{clusters} * clusterBytes,
                            std::uint64_t{available} * clusterBytes};
  }
  // The data, cluster by cluster, each chained to the next.
  std::uint32_t first = 0, previous = 0;
  std::uint8_t sector[kMaxSector];
  const auto bps = static_cast<std::uint32_t>(w.g.bytesPerSector);
  for (std::uint32_t k = 0; k < clusters; ++k) {
    const std::uint32_t cluster = nextFree(w, from);
    from = cluster + 1;
    if (previous == 0) {
      first = cluster;
    } else {
      setEntry(&w, previous, cluster);
    }
    setEntry(&w, cluster, kEndOfChain);
    for (std::int32_t s = 0; s < w.g.sectorsPerCluster; ++s) {
      const std::uint32_t offset = k * clusterBytes + static_cast<std::uint32_t>(s) * bps;
      // A whole sector of the file is stored from where it is; a part, with zeros after it.
      const std::uint8_t* bytes = sector;
      if (offset < file.size && file.size - offset >= bps) {
        bytes = file.bytes + offset;
      } else {
        std::memset(sector, 0, sizeof sector);
        if (offset < file.size) std::memcpy(sector, file.bytes + offset, file.size - offset);
      }
      if (!writeSector(store, w.g, clusterStart(w, cluster) + s, bytes))
        return outcome(writing::Status::damaged);
    }
    previous = cluster;
  }
  ShortName alias{};
  if (!makeShortName(w, folder, name, &alias)) return outcome(writing::Status::badCharacter);
  std::uint16_t date = 0, time = 0;
  dosStamp(file.modified, &date, &time);
  std::uint8_t raw[kEntrySize];
  fillEntry(raw, alias.bytes, kArchiveAttribute, alias.caseBits, date, time, first, file.size);
  std::int32_t at = 0;
  if (!placeEntries(&w, &folder, name, alias, raw, &at)) {
    return writing::Outcome{writing::Status::noRoom, std::uint64_t{clusters} * clusterBytes, 0};
  }
  if (!storeFolder(&w, folder) || !storeFats(&w)) return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

writing::Outcome addFatFolder(store::SectorStore* store, const std::uint8_t* name, int length,
                              std::int64_t modified) {
  Work w;
  if (!load(store, &w)) return outcome(writing::Status::damaged);
  Component parts[kMaxFolderDepth + 2];
  const int count = splitPath(name, length, parts, kMaxFolderDepth + 1);
  if (count <= 0) return outcome(writing::Status::badCharacter);
  // The folder itself is the last step of the walk down: a placeholder
  // component after it makes enterPath make it too.
  parts[count] = Component{".", 1};
  Folder folder;
  const writing::Status entered = enterPath(&w, parts, count + 1, true, modified, &folder);
  if (entered != writing::Status::done) return outcome(entered);
  if (!storeFats(&w)) return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}

bool fatClustersHeldOnce(store::SectorStore* store) {
  Work w;
  return load(store, &w) && clustersHeldOnce(w);
}

writing::Outcome deleteFat(store::SectorStore* store, const std::uint8_t* name, int length) {
  Work w;
  if (!load(store, &w)) return outcome(writing::Status::damaged);
  Component parts[kMaxFolderDepth + 1];
  const int count = splitPath(name, length, parts, kMaxFolderDepth + 1);
  if (count <= 0) return outcome(writing::Status::notFound);
  Folder folder;
  const writing::Status entered = enterPath(&w, parts, count, false, -1, &folder);
  if (entered != writing::Status::done) {
    return outcome(entered == writing::Status::exists ? writing::Status::notFound : entered);
  }
  Found found{};
  if (!findEntry(w, folder, parts[count - 1], &found)) return outcome(writing::Status::notFound);
  const std::uint8_t* raw = folder.bytes + found.entry * kEntrySize;
  const std::uint32_t first = d88::read16le(raw + 26);
  if ((raw[11] & kFolderAttribute) != 0) {
    Folder inner;
    if (!loadFolder(w, first, &inner)) return outcome(writing::Status::damaged);
    const std::int32_t entries = entriesOf(w, inner);
    for (std::int32_t k = 0; k < entries; ++k) {
      const std::uint8_t* e = inner.bytes + k * kEntrySize;
      if (e[0] == 0) break;
      if (e[0] == kDeleted || e[0] == '.') continue;
      return outcome(writing::Status::notAllowed);
    }
  }
  if (first != 0 && !freeChain(&w, first)) return outcome(writing::Status::damaged);
  markDeleted(&folder, found);
  if (!storeFolder(&w, folder) || !storeFats(&w)) return outcome(writing::Status::damaged);
  return outcome(writing::Status::done);
}
