#include "fat.h"

#include <cstring>
#include <ctime>

#include "d88_format.h"
#include "d88_image.h"
#include "dos_name.h"
#include "little_endian.h"
#include "logical_sectors.h"
#include "sectors.h"

namespace {

// The boot record's fields (the BIOS parameter block), by offset.
constexpr int kJumpOffset = 0x00;
constexpr int kBytesPerSectorOffset = 0x0B;
constexpr int kSectorsPerClusterOffset = 0x0D;
constexpr int kReservedSectorsOffset = 0x0E;
constexpr int kFatCountOffset = 0x10;
constexpr int kRootEntriesOffset = 0x11;
constexpr int kTotalSectorsOffset = 0x13;
constexpr int kMediaOffset = 0x15;
constexpr int kSectorsPerFatOffset = 0x16;
constexpr int kSectorsPerTrackOffset = 0x18;
constexpr int kHeadsOffset = 0x1A;
constexpr int kLargeTotalSectorsOffset = 0x20;

constexpr int kEntrySize = 32;
constexpr int kTracks = d88::kTrackCount;

// The layout of a volume as its boot record or its media byte gives it.
struct Parameters {
  std::int32_t bytesPerSector, sectorsPerCluster, reservedSectors, fatCount, rootEntries;
  std::int32_t totalSectors, media, sectorsPerFat, sectorsPerTrack, heads;
};

// The standard geometries of disks without a boot record, by media byte: the
// PC and PC-98 formats of DOS 1 and 2, and MSX-DOS's. Where one byte names
// several, the sector size and count of the first track tell them apart.
constexpr Parameters kStandard[] = {
    {512, 2, 1, 2, 112, 640, 0xFF, 1, 8, 2},    // 320 KiB, 8 sectors, two sides
    {512, 1, 1, 2, 64, 320, 0xFE, 1, 8, 1},     // 160 KiB, 8 sectors, one side
    {1024, 1, 1, 2, 192, 1232, 0xFE, 2, 8, 2},  // 1.2 MiB PC-98, 77 cylinders of 8 x 1024
    {512, 2, 1, 2, 112, 720, 0xFD, 2, 9, 2},    // 360 KiB, 9 sectors, two sides
    {512, 1, 1, 2, 64, 360, 0xFC, 2, 9, 1},     // 180 KiB, 9 sectors, one side
    {512, 2, 1, 2, 112, 1280, 0xFB, 2, 8, 2},   // MSX 640 KiB, 80 cylinders of 8, two sides
    {512, 2, 1, 2, 112, 640, 0xFA, 1, 8, 1},    // MSX 320 KiB, 80 cylinders of 8, one side
    {512, 2, 1, 2, 112, 1440, 0xF9, 3, 9, 2},   // 720 KiB, 80 cylinders of 9
    {512, 1, 1, 2, 224, 2400, 0xF9, 7, 15, 2},  // 1.2 MiB, 80 cylinders of 15
    {512, 2, 1, 2, 112, 720, 0xF8, 2, 9, 1},    // MSX 360 KiB, 80 cylinders of 9, one side
};

bool isPowerOfTwo(std::int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

// The bytes of the FAT that hold entries: 12 bits for each cluster and for
// the two entries before cluster 2.
std::int32_t fatBytesOf(const FatVolume& volume) { return ((volume.clusterCount + 2) * 3 + 1) / 2; }

// The first record of track 0: its size code, and how many records the track holds.
bool firstTrack(D88Image& reader, std::int32_t* sizeCode, std::int32_t* records) {
  std::uint8_t ids[d88::kSectorIdSize * 64];
  const std::int32_t listed = reader.readTrackIds(0, ids, sizeof ids);
  if (listed == 0) return false;
  *sizeCode = ids[3];
  *records = listed / d88::kSectorIdSize;
  return true;
}

// Checks `p` and lays out `volume` from it. `sizeCode` is that of the first
// record of track 0.
bool layOut(D88Image& reader, const Parameters& p, std::int32_t sizeCode, FatVolume* volume) {
  if (sizeCode < 0 || sizeCode > 3 || p.bytesPerSector != (128 << sizeCode)) return false;
  if (!isPowerOfTwo(p.sectorsPerCluster) || p.sectorsPerCluster > 128) return false;
  if (p.reservedSectors < 1 || p.fatCount < 1 || p.fatCount > 2) return false;
  if (p.rootEntries < 1 || p.rootEntries > kMaxRootEntries ||
      p.rootEntries * kEntrySize % p.bytesPerSector != 0) {
    return false;
  }
  if (p.media < 0xF0 || p.sectorsPerFat < 1) return false;
  if (p.sectorsPerTrack < 1 || p.sectorsPerTrack > 255 || p.heads < 1 || p.heads > 2) return false;

  volume->bytesPerSector = p.bytesPerSector;
  volume->sizeCode = sizeCode;
  volume->sectorsPerCluster = p.sectorsPerCluster;
  volume->sectorsPerTrack = p.sectorsPerTrack;
  volume->heads = p.heads;
  volume->sideAtTrackC = p.heads == 1 && hasOddTracks(reader);
  volume->media = p.media;
  volume->fatStart = p.reservedSectors;
  volume->rootStart = p.reservedSectors + p.fatCount * p.sectorsPerFat;
  volume->rootSectors = p.rootEntries * kEntrySize / p.bytesPerSector;
  volume->dataStart = volume->rootStart + volume->rootSectors;
  volume->totalSectors = p.totalSectors;
  if (p.totalSectors <= volume->dataStart) return false;
  // The geometry fits the image: every track lies within the track table.
  const std::int64_t tracks =
      (std::int64_t{p.totalSectors} + p.sectorsPerTrack - 1) / p.sectorsPerTrack;
  const std::int64_t lastIndex =
      p.heads == 2 || volume->sideAtTrackC ? tracks - 1 : 2 * (tracks - 1);
  if (lastIndex >= kTracks) return false;
  volume->clusterCount = (p.totalSectors - volume->dataStart) / p.sectorsPerCluster;
  if (volume->clusterCount < 1 || volume->clusterCount > kMaxClusters) return false;
  // The FAT holds an entry for every cluster.
  const std::int32_t fatBytes = fatBytesOf(*volume);
  if (fatBytes > p.sectorsPerFat * p.bytesPerSector) return false;

  // Its first byte is the media byte; a sector that cannot be read is zeros.
  std::memset(volume->fat, 0, sizeof volume->fat);
  const std::int32_t sectors = (fatBytes + p.bytesPerSector - 1) / p.bytesPerSector;
  for (std::int32_t k = 0; k < sectors; ++k) {
    readVolumeSector(reader, *volume, volume->fatStart + k, volume->fat + k * p.bytesPerSector);
  }
  return volume->fat[0] == p.media;
}

// The boot record of `sector`, when it is a valid one.
bool readBootRecord(const std::uint8_t* sector, Parameters* p) {
  const bool jump = (sector[kJumpOffset] == 0xEB && sector[kJumpOffset + 2] == 0x90) ||
                    sector[kJumpOffset] == 0xE9;
  if (!jump) return false;
  p->bytesPerSector = d88::read16le(sector + kBytesPerSectorOffset);
  p->sectorsPerCluster = sector[kSectorsPerClusterOffset];
  p->reservedSectors = d88::read16le(sector + kReservedSectorsOffset);
  p->fatCount = sector[kFatCountOffset];
  p->rootEntries = d88::read16le(sector + kRootEntriesOffset);
  p->totalSectors = d88::read16le(sector + kTotalSectorsOffset);
  if (p->totalSectors == 0) {
    const std::uint32_t large = d88::read32le(sector + kLargeTotalSectorsOffset);
    p->totalSectors = large > 0x7FFFFFFF ? 0 : static_cast<std::int32_t>(large);
  }
  p->media = sector[kMediaOffset];
  p->sectorsPerFat = d88::read16le(sector + kSectorsPerFatOffset);
  p->sectorsPerTrack = d88::read16le(sector + kSectorsPerTrackOffset);
  p->heads = d88::read16le(sector + kHeadsOffset);
  return p->bytesPerSector == 128 || p->bytesPerSector == 256 || p->bytesPerSector == 512 ||
         p->bytesPerSector == 1024;
}

// How the volume's logical sectors lie on the image, up to its last.
LogicalSectors sectorsOf(const FatVolume& volume) {
  return {volume.sectorsPerTrack, volume.heads, volume.sideAtTrackC, volume.sizeCode,
          volume.totalSectors};
}

}  // namespace

namespace {

// True when the second FAT holds the same bytes as the first, as far as the
// first holds entries of clusters.
bool fatCopiesEqual(D88Image& reader, const FatVolume& volume, const Parameters& p) {
  const std::int32_t fatBytes = fatBytesOf(volume);
  const std::int32_t sectors = (fatBytes + p.bytesPerSector - 1) / p.bytesPerSector;
  std::uint8_t copy[kMaxSectorSize];
  for (std::int32_t k = 0; k < sectors; ++k) {
    if (readVolumeSector(reader, volume, volume.fatStart + p.sectorsPerFat + k, copy) <
            p.bytesPerSector ||
        std::memcmp(copy, volume.fat + k * p.bytesPerSector,
                    static_cast<std::size_t>(p.bytesPerSector)) != 0) {
      return false;
    }
  }
  return true;
}

// True when the first FAT is 0xFF throughout, as far as it holds entries of
// clusters: every cluster the end of a chain, as no volume is; a blank disk
// of 0xFF whose geometry the media byte 0xFF names.
bool fatAllOnes(const FatVolume& volume) {
  const std::int32_t fatBytes = fatBytesOf(volume);
  for (std::int32_t k = 0; k < fatBytes; ++k) {
    if (volume.fat[k] != 0xFF) return false;
  }
  return true;
}

// Finds the volume's layout: from its boot record, or from its media byte.
// When `guessing`, a FAT of 0xFF throughout is a blank disk's.
bool recognise(D88Image& reader, bool guessing, FatVolume* volume) {
  volume->source = FatSource::none;
  std::int32_t sizeCode = 0, records = 0;
  if (!firstTrack(reader, &sizeCode, &records) || sizeCode > 3) return false;
  // Sector 0 is (0, 0, 1, N) on track 0.
  std::uint8_t sector[kMaxSectorSize] = {};
  const std::int32_t size = 128 << sizeCode;
  if (reader.readSector(0, 0, 0, 1, sizeCode, sector, size) < size) return false;

  Parameters p{};
  if (readBootRecord(sector, &p) && layOut(reader, p, sizeCode, volume)) {
    if (guessing && fatAllOnes(*volume)) return false;
    volume->source = FatSource::bootRecord;
    return true;
  }
  // No boot record: the FAT starts at sector 1, with the media byte.
  if (reader.readSector(0, 0, 0, 2, sizeCode, sector, size) < size || sector[0] < 0xF8 ||
      sector[1] != 0xFF || sector[2] != 0xFF) {
    return false;
  }
  const Parameters* chosen = nullptr;
  for (const Parameters& standard : kStandard) {
    if (standard.media != sector[0] || standard.bytesPerSector != size) continue;
    if (guessing && standard.sectorsPerTrack != records) continue;
    if (chosen == nullptr || standard.sectorsPerTrack == records) chosen = &standard;
  }
  if (chosen == nullptr || !layOut(reader, *chosen, sizeCode, volume)) return false;
  if (guessing &&
      (chosen->fatCount < 2 || !fatCopiesEqual(reader, *volume, *chosen) || fatAllOnes(*volume))) {
    return false;
  }
  volume->source = FatSource::mediaByte;
  return true;
}

}  // namespace

bool standardFatLayout(std::int32_t media, std::int32_t sectorSize, std::int32_t sectors,
                       FatLayout* layout) {
  const Parameters* chosen = nullptr;
  for (const Parameters& standard : kStandard) {
    if (standard.media != media || standard.bytesPerSector != sectorSize) continue;
    if (chosen == nullptr || standard.sectorsPerTrack == sectors) chosen = &standard;
  }
  if (chosen == nullptr) return false;
  const Parameters& p = *chosen;
  *layout = FatLayout{p.bytesPerSector, p.sectorsPerCluster, p.reservedSectors,
                      p.fatCount,       p.rootEntries,       p.totalSectors,
                      p.media,          p.sectorsPerFat,     p.sectorsPerTrack,
                      p.heads};
  return true;
}

void locateSector(const FatVolume& volume, std::int32_t sector, std::int32_t* track,
                  std::int32_t* record) {
  const SectorPlace place = placeSector(sectorsOf(volume), sector);
  *track = place.track;
  *record = place.r;
}

std::int32_t readVolumeSector(D88Image& reader, const FatVolume& volume, std::int32_t sector,
                              std::uint8_t* dest) {
  return readLogicalSector(reader, sectorsOf(volume), sector, dest);
}

bool readVolumeSectors(D88Image& reader, const FatVolume& volume, std::int32_t sector,
                       std::int32_t count, std::uint8_t* dest) {
  return readLogicalSectors(reader, sectorsOf(volume), sector, count, dest);
}

std::uint32_t fatEntry(const FatVolume& volume, std::uint32_t cluster) {
  const std::uint32_t offset = cluster * 3 / 2;
  if (offset + 1 >= static_cast<std::uint32_t>(kMaxFatBytes)) return 0;
  const std::uint32_t pair = d88::read16le(volume.fat + offset);
  return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
}

std::int32_t clusterSector(const FatVolume& volume, std::uint32_t cluster) {
  return volume.dataStart + static_cast<std::int32_t>(cluster - 2) * volume.sectorsPerCluster;
}

bool isDataCluster(const FatVolume& volume, std::uint32_t cluster) {
  return cluster >= 2 && cluster <= static_cast<std::uint32_t>(volume.clusterCount) + 1;
}

namespace {

// A directory entry's fields, by offset.
constexpr int kAttributesOffset = 0x0B;
constexpr int kTimeOffset = 0x16;
constexpr int kDateOffset = 0x18;
constexpr int kFirstClusterOffset = 0x1A;
constexpr int kSizeOffset = 0x1C;
constexpr int kNameBytes = 11;

constexpr std::uint8_t kEndOfDirectory = 0x00;
constexpr std::uint8_t kDeleted = 0xE5;
constexpr std::uint8_t kStandsForE5 = 0x05;  // a name whose first byte is the lead byte 0xE5
constexpr std::uint8_t kVolumeLabel = 0x08;
constexpr std::uint8_t kFolder = 0x10;
constexpr std::uint8_t kLongName = 0x0F;

bool isMarked(const FatVolume& volume, std::uint32_t cluster) {
  return volume.folderClusters[cluster / 8] >> (cluster % 8) & 1;
}
void mark(FatVolume& volume, std::uint32_t cluster) {
  volume.folderClusters[cluster / 8] =
      static_cast<std::uint8_t>(volume.folderClusters[cluster / 8] | 1u << (cluster % 8));
}

// Reads `level`'s sector into its buffer; what cannot be read is zeros, which
// ends the folder there.
void loadSector(D88Image& reader, const FatVolume& volume, FatLevel& level) {
  std::memset(level.buffer, 0, sizeof level.buffer);
  readVolumeSector(reader, volume, level.sector, level.buffer);
  level.entry = 0;
}

// Moves `level` on to its next sector, following its cluster chain. False at
// the end of the folder; `*damaged` when its chain broke off.
bool nextSector(D88Image& reader, FatVolume& volume, FatLevel& level, bool* damaged) {
  if (level.sectorsLeft > 0) {
    ++level.sector;
    --level.sectorsLeft;
    loadSector(reader, volume, level);
    return true;
  }
  if (level.cluster == 0) return false;  // the root directory has no chain
  const std::uint32_t next = fatEntry(volume, level.cluster);
  if (endsChain(next)) return false;
  if (!isDataCluster(volume, next) || isMarked(volume, next)) {
    *damaged = true;
    return false;
  }
  mark(volume, next);
  level.cluster = next;
  level.sector = clusterSector(volume, next);
  level.sectorsLeft = volume.sectorsPerCluster - 1;
  loadSector(reader, volume, level);
  return true;
}

// Starts walking the folder whose chain starts at `cluster` (0: the root).
void startFolder(D88Image& reader, FatVolume& volume, FatLevel& level, std::uint32_t cluster) {
  level.cluster = cluster;
  if (cluster == 0) {
    level.sector = volume.rootStart;
    level.sectorsLeft = volume.rootSectors - 1;
  } else {
    mark(volume, cluster);
    level.sector = clusterSector(volume, cluster);
    level.sectorsLeft = volume.sectorsPerCluster - 1;
  }
  loadSector(reader, volume, level);
}

// The modification time an entry gives in local time, as DOS wrote it; -1
// when its date is no date. The start of the entry's hour is converted once
// for all the entries of that hour, which the files of a disk mostly share:
// no time zone changes its offset within an hour.
std::time_t entryTime(FatVolume& volume, const std::uint8_t* entry) {
  unsigned& cachedHour = volume.cachedHour;
  std::time_t& cachedStart = volume.cachedStart;
  const unsigned date = d88::read16le(entry + kDateOffset);
  const unsigned time = d88::read16le(entry + kTimeOffset);
  const unsigned hour = date << 5 | time >> 11;
  if (hour != cachedHour) {
    std::tm local{};
    local.tm_year = 80 + static_cast<int>(date >> 9);
    local.tm_mon = static_cast<int>(date >> 5 & 0xF) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>(time >> 11);
    local.tm_isdst = -1;
    const bool valid = local.tm_mon >= 0 && local.tm_mon <= 11 && local.tm_mday > 0;
    cachedStart = valid ? std::mktime(&local) : -1;
    cachedHour = hour;
  }
  if (cachedStart == -1) return -1;
  return cachedStart + static_cast<std::time_t>((time >> 5 & 0x3F) * 60 + (time & 0x1F) * 2);
}

}  // namespace

bool decodeFatStamp(std::uint32_t stamp, EntryStamp* fields) {
  const unsigned date = stamp >> 16, time = stamp & 0xFFFF;
  *fields = EntryStamp{1980 + static_cast<int>(date >> 9), static_cast<int>(date >> 5 & 0xF),
                       static_cast<int>(date & 0x1F),      static_cast<int>(time >> 11),
                       static_cast<int>(time >> 5 & 0x3F), 2 * static_cast<int>(time & 0x1F)};
  return fields->month >= 1 && fields->month <= 12 && fields->day >= 1 && fields->hour <= 23 &&
         fields->minute <= 59 && fields->second <= 59;
}

const char* fatKind(const VolumeEntry& entry, char* text) {
  const int a = entry.attributes;
  text[0] = entry.folder ? 'd' : '-';
  text[1] = (a & 0x01) != 0 ? 'r' : '-';
  text[2] = (a & 0x02) != 0 ? 'h' : '-';
  text[3] = (a & 0x04) != 0 ? 's' : '-';
  text[4] = (a & 0x20) != 0 ? 'a' : '-';
  text[5] = '\0';
  return text;
}

bool mountFatVolume(D88Image& reader, bool guessing, FatVolume* volume) {
  if (!recognise(reader, guessing, volume)) return false;
  std::memset(volume->folderClusters, 0, sizeof volume->folderClusters);
  volume->depth = 0;
  volume->cachedHour = ~0u;
  volume->cachedStart = -1;
  volume->longSlots = 0;  // no long name gathered yet
  volume->longNext = 0;
  startFolder(reader, *volume, volume->levels[0], 0);
  return true;
}

namespace {

constexpr int kOrdinalMask = 0x3F;
constexpr int kLastSlot = 0x40;
constexpr int kCaseOffset = 0x0C;
constexpr int kChecksumOffset = 0x0D;

void forgetLongName(FatVolume& volume) {
  volume.longSlots = 0;
  volume.longNext = 0;
}

// Takes the long-name slot `raw` into the sequence being gathered: the last
// slot (flagged 0x40) starts one, each slot after it must have the next lower
// ordinal and the same checksum; anything else ends the sequence unused.
void takeSlot(FatVolume& volume, const std::uint8_t* raw) {
  const int ordinal = raw[0] & kOrdinalMask;
  if ((raw[0] & kLastSlot) != 0) {
    forgetLongName(volume);
    if (ordinal < 1 || ordinal > kMaxLongNameSlots) return;
    volume.longSlots = ordinal;
    volume.longChecksum = raw[kChecksumOffset];
  } else if (volume.longSlots == 0 || ordinal < 1 || ordinal != volume.longNext ||
             raw[kChecksumOffset] != volume.longChecksum) {
    // Orphaned, out of order, of another name, or of ordinal 0 after slot 1,
    // which has no place among the units.
    forgetLongName(volume);
    return;
  }
  slotUnits(raw, volume.longUnits + (ordinal - 1) * kLongNameSlotUnits);
  volume.longNext = ordinal - 1;
}

// Gives `entry` the long name gathered for the short entry `raw`, when the
// sequence is whole and its checksum is that of the short name.
void giveLongName(FatVolume& volume, const std::uint8_t* raw, VolumeEntry* entry) {
  if (volume.longSlots > 0 && volume.longNext == 0 &&
      volume.longChecksum == shortNameChecksum(raw)) {
    decodeLongName(volume.longUnits, volume.longSlots * kLongNameSlotUnits, entry->longName);
  }
  forgetLongName(volume);
}

}  // namespace

WalkStep nextFatEntry(D88Image& reader, FatVolume& volume, VolumeEntry* entry) {
  while (volume.depth >= 0) {
    FatLevel& level = volume.levels[volume.depth];
    bool damaged = false;
    if (level.entry * kEntrySize >= volume.bytesPerSector &&
        !nextSector(reader, volume, level, &damaged)) {
      forgetLongName(volume);
      entry->depth = volume.depth--;
      if (damaged) return WalkStep::damagedFolder;
      continue;
    }
    const std::uint8_t* raw = level.buffer + level.entry++ * kEntrySize;
    if (raw[0] == kEndOfDirectory) {  // nothing after it is read
      forgetLongName(volume);
      --volume.depth;
      continue;
    }
    const std::uint8_t attributes = raw[kAttributesOffset];
    if (raw[0] != kDeleted && (attributes & kLongName) == kLongName) {
      takeSlot(volume, raw);
      continue;
    }
    if (raw[0] == kDeleted || (attributes & kVolumeLabel) != 0) {
      forgetLongName(volume);
      continue;
    }
    *entry = VolumeEntry{};
    std::memcpy(entry->nameBytes, raw, kNameBytes);  // as stored
    std::uint8_t name[kNameBytes];
    std::memcpy(name, raw, kNameBytes);
    if (name[0] == kStandsForE5) name[0] = kDeleted;
    buildOutputName(name, entry->name);
    if (std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0) {
      forgetLongName(volume);
      continue;
    }
    giveLongName(volume, raw, entry);
    if (entry->longName[0] == '\0') buildCasedName(name, raw[kCaseOffset], entry->name);
    entry->depth = volume.depth;
    entry->nameByteCount = kNameBytes;
    entry->attributes = attributes;
    entry->folder = (attributes & kFolder) != 0;
    entry->walkable = entry->folder;
    entry->start = d88::read16le(raw + kFirstClusterOffset);
    if (isDataCluster(volume, entry->start)) {
      locateSector(volume, clusterSector(volume, entry->start), &entry->track, &entry->sector);
    }
    entry->size = entry->folder ? 0 : d88::read32le(raw + kSizeOffset);
    entry->time = entryTime(volume, raw);
    entry->stamped = true;
    entry->stampValid =
        decodeFatStamp(static_cast<std::uint32_t>(d88::read16le(raw + kDateOffset)) << 16 |
                           d88::read16le(raw + kTimeOffset),
                       &entry->stamp);
    entry->length = entry->size;
    return WalkStep::entry;
  }
  return WalkStep::end;
}

bool enterFatFolder(D88Image& reader, FatVolume& volume, const VolumeEntry& entry) {
  if (volume.depth >= kMaxFolderDepth || !isDataCluster(volume, entry.start) ||
      isMarked(volume, entry.start)) {
    return false;
  }
  forgetLongName(volume);
  startFolder(reader, volume, volume.levels[++volume.depth], entry.start);
  return true;
}

void startFatRead(FatVolume& volume, const VolumeEntry& entry, EntryCursor* cursor) {
  ++volume.chainGeneration;  // a new chain: no cluster is marked in it yet
  *cursor = EntryCursor{};
  cursor->next = entry.start;
  cursor->left = entry.length;
}

std::int32_t readFat(D88Image& reader, FatVolume& volume, EntryCursor* cursor, std::uint8_t* dest) {
  if (cursor->left == 0) return 0;
  const auto clusterBytes =
      static_cast<std::uint32_t>(volume.sectorsPerCluster * volume.bytesPerSector);
  std::uint32_t filled = 0;
  std::int32_t runStart = 0, runSectors = 0;  // sectors still to read into `dest`
  std::uint32_t runOffset = 0;                // where they go
  const auto readRun = [&] {
    if (runSectors > 0 &&
        !readVolumeSectors(reader, volume, runStart, runSectors, dest + runOffset)) {
      cursor->damaged = true;
    }
    runSectors = 0;
  };
  bool broken = false;
  while (cursor->left > 0 && filled + clusterBytes <= static_cast<std::uint32_t>(kPieceSize)) {
    const std::uint32_t cluster = cursor->next;
    if (!isDataCluster(volume, cluster) || volume.chainMark[cluster] == volume.chainGeneration) {
      broken = true;  // free, reserved, out of range, or met before: a loop
      break;
    }
    volume.chainMark[cluster] = volume.chainGeneration;
    const std::uint32_t take = cursor->left < clusterBytes ? cursor->left : clusterBytes;
    const std::int32_t sector = clusterSector(volume, cluster);
    const auto sectors =
        static_cast<std::int32_t>((take + static_cast<std::uint32_t>(volume.bytesPerSector) - 1) /
                                  static_cast<std::uint32_t>(volume.bytesPerSector));
    if (runSectors > 0 && runStart + runSectors == sector) {
      runSectors += sectors;
    } else {
      readRun();
      runStart = sector;
      runSectors = sectors;
      runOffset = filled;
    }
    filled += take;
    cursor->left -= take;
    if (cursor->left == 0) break;
    const std::uint32_t next = fatEntry(volume, cluster);
    if (endsChain(next)) {
      broken = true;  // the chain ends before the size does
      break;
    }
    cursor->next = next;
  }
  readRun();
  if (broken) {
    cursor->damaged = true;
    cursor->left = 0;  // the file holds what the chain delivered, nothing more
  }
  return static_cast<std::int32_t>(filled);
}

bool readFatVolumeLabel(D88Image& reader, const FatVolume& volume, char* label) {
  std::uint8_t sector[kMaxSectorSize];
  const auto take = [label](const std::uint8_t* stored) {
    int length = kNameBytes;
    while (length > 0 && (stored[length - 1] == ' ' || stored[length - 1] == '\0')) --length;
    for (int k = 0; k < length; ++k)
      label[k] = stored[k] == '\0' ? ' ' : static_cast<char>(stored[k]);
    label[length] = '\0';
    return length > 0;
  };
  // The root directory's label entry, as DOS's LABEL and mlabel keep it.
  bool ended = false;
  for (std::int32_t k = 0; k < volume.rootSectors && !ended; ++k) {
    if (readVolumeSector(reader, volume, volume.rootStart + k, sector) < volume.bytesPerSector)
      break;
    for (std::int32_t at = 0; at + kEntrySize <= volume.bytesPerSector; at += kEntrySize) {
      const std::uint8_t* raw = sector + at;
      const std::uint8_t attributes = raw[kAttributesOffset];
      if (raw[0] == kEndOfDirectory) {
        ended = true;
        break;
      }
      if (raw[0] == kDeleted || (attributes & kLongName) == kLongName ||
          (attributes & kVolumeLabel) == 0) {
        continue;
      }
      return take(raw);
    }
  }
  // Else the extended boot record's, unless it is the placeholder of an unlabelled disk.
  constexpr int kSignatureOffset = 0x26, kLabelOffset = 0x2B;
  if (volume.source != FatSource::bootRecord ||
      readVolumeSector(reader, volume, 0, sector) < volume.bytesPerSector ||
      sector[kSignatureOffset] != 0x29 ||
      std::memcmp(sector + kLabelOffset, "NO NAME    ", kNameBytes) == 0) {
    label[0] = '\0';
    return false;
  }
  return take(sector + kLabelOffset);
}
