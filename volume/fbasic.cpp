#include "fbasic.h"

#include <cstdio>
#include <cstring>

#include "cluster_chain.h"
#include "d88_image.h"
#include "fbasic_layout.h"
#include "little_endian.h"
#include "logical_sectors.h"
#include "trimmed_name.h"

namespace {

using namespace fbasic_layout;

// The disk's sectors: cylinder C's logical sector s (1 to 32) is the disk's
// 32 × C + s - 1, on side 0 at R s, on side 1 at R s - 16.
constexpr LogicalSectors kSectors{kSectorsPerSide, 2, false, kSizeCode, kUnboundedSectors};
std::int32_t sectorAt(std::int32_t cylinder, std::int32_t s) {
  return 2 * kSectorsPerSide * cylinder + s - 1;
}

// Reads logical sectors `first` to first + count - 1 of side 1 of `cylinder`,
// each at R s - 16 or, where that record is absent, at R s (some writers keep
// those numbers); zeros past what a sector holds. True when every one was whole.
bool readSideOne(D88Image& reader, std::int32_t cylinder, std::int32_t first, std::int32_t count,
                 std::uint8_t* dest) {
  if (readLogicalSectors(reader, kSectors, sectorAt(cylinder, first), count, dest)) return true;
  bool whole = true;
  for (std::int32_t k = 0; k < count; ++k, dest += kFBasicSectorSize) {
    const std::int32_t s = first + k;
    std::int32_t got = readLogicalSector(reader, kSectors, sectorAt(cylinder, s), dest);
    if (got == 0) {
      got = reader.readSector(2 * cylinder + 1, cylinder, 1, s, kSizeCode, dest, kFBasicSectorSize);
    }
    if (got < kFBasicSectorSize) {
      std::memset(dest + got, 0, static_cast<std::size_t>(kFBasicSectorSize - got));
      whole = false;
    }
  }
  return whole;
}

// Reads logical sectors `first` to first + count - 1 (within 1 to 32) of
// `cylinder` into `dest`; zeros past what a sector holds. True when every
// one was whole.
bool readLogical(D88Image& reader, std::int32_t cylinder, std::int32_t first, std::int32_t count,
                 std::uint8_t* dest) {
  bool whole = true;
  if (first <= kSectorsPerSide) {
    const std::int32_t onSideZero =
        kSectorsPerSide - first + 1 < count ? kSectorsPerSide - first + 1 : count;
    whole = readLogicalSectors(reader, kSectors, sectorAt(cylinder, first), onSideZero, dest);
    first += onSideZero;
    count -= onSideZero;
    dest += onSideZero * kFBasicSectorSize;
  }
  if (count > 0) whole = readSideOne(reader, cylinder, first, count, dest) && whole;
  return whole;
}

// What the FAT says of one cluster.
enum class Link { next, last, free, reserved, outside };

Link linkOf(const FBasicVolume& volume, std::uint32_t k) {
  const std::uint8_t value = volume.fat[kFatHeader + k];
  if (value < kFBasicClusters) return Link::next;
  if (value >= kLastFirst && value <= kLastLast) return Link::last;
  if (value == kFree) return Link::free;
  if (value >= kReservedFirst) return Link::reserved;
  return Link::outside;
}

bool isValidFat(const FBasicVolume& volume) {
  for (std::uint32_t k = 0; k < kFBasicClusters; ++k) {
    if (linkOf(volume, k) == Link::outside) return false;
  }
  return true;
}

// The bytes of a file at `offset`, `count` of them (within its chain's
// sectors), into `out`. `chain` holds its clusters in order.
void readFileBytes(D88Image& reader, const std::uint8_t* chain, std::uint32_t offset,
                   std::uint32_t count, std::uint8_t* out) {
  std::uint8_t sector[kFBasicSectorSize];
  std::uint32_t loaded = ~std::uint32_t{0};  // the file's sector in `sector`
  for (std::uint32_t k = 0; k < count; ++k, ++offset) {
    const std::uint32_t index = offset / kFBasicSectorSize;
    if (index != loaded) {
      const ClusterPlace place = placeOf(chain[index / kSectorsPerCluster]);
      readLogical(reader, place.cylinder,
                  place.sector + static_cast<std::int32_t>(index % kSectorsPerCluster), 1, sector);
      loaded = index;
    }
    out[k] = sector[offset % kFBasicSectorSize];
  }
}

// Sets the frame of the machine-language file `entry`, whose chain is
// `chain`, where its bytes hold one whole.
void findFrame(D88Image& reader, const std::uint8_t* chain, VolumeEntry* entry) {
  std::uint8_t head[kFrameHead];
  if (entry->length < kFrameHead + kFrameTail) return;
  readFileBytes(reader, chain, 0, kFrameHead, head);
  const std::uint32_t length = d88::read16be(head + 1);
  if (head[0] != 0x00 || kFrameHead + length + kFrameTail > entry->length) return;
  std::uint8_t tail[kFrameTail];
  readFileBytes(reader, chain, kFrameHead + length, kFrameTail, tail);
  if (tail[0] != 0xFF || tail[1] != 0x00 || tail[2] != 0x00) return;
  entry->hasFrame = true;
  entry->dataLength = static_cast<std::uint16_t>(length);
  entry->loadAddress = d88::read16be(head + 3);
  entry->execAddress = d88::read16be(tail + 3);
}

// True when the ID sector marks a system or a data disk.
bool hasId(D88Image& reader) {
  std::uint8_t id[kFBasicSectorSize];
  readLogical(reader, kIdCylinder, kIdSector, 1, id);
  return std::memcmp(id, "SYS", 3) == 0 || std::memcmp(id, "S  ", 3) == 0;
}

}  // namespace

bool isValidFBasicFat(const std::uint8_t* fat) {
  FBasicVolume volume;
  std::memcpy(volume.fat, fat, sizeof volume.fat);
  return isValidFat(volume);
}

bool mountFBasic(D88Image& reader, bool needId, FBasicVolume* volume) {
  if (reader.mediaType() != kMedia2D) return false;
  if (!readLogical(reader, kFatCylinder, kFatSector, 1, volume->fat) || !isValidFat(*volume)) {
    return false;
  }
  if (needId && !hasId(reader)) return false;
  readLogical(reader, kDirectoryCylinder, kDirectorySector, kFBasicDirectorySectors,
              volume->directory);
  volume->next = 0;
  return true;
}

WalkStep nextFBasicEntry(D88Image& reader, FBasicVolume& volume, VolumeEntry* entry) {
  while (volume.next < static_cast<int>(sizeof volume.directory)) {
    const std::uint8_t* raw = volume.directory + volume.next;
    volume.next += kEntrySize;
    if (raw[0] == kDeleted || raw[0] == kNeverUsed) continue;
    *entry = VolumeEntry{};
    buildTrimmedName(raw, kNameSize, raw + kNameSize, 0, entry->name);
    std::memcpy(entry->nameBytes, raw, kNameSize);
    entry->nameByteCount = kNameSize;
    entry->attributes = raw[kTypeOffset];
    entry->ascii = raw[kAsciiOffset] == 0xFF;
    entry->random = raw[kAccessOffset] != 0x00;
    entry->time = -1;
    const std::uint8_t first = raw[kFirstClusterOffset];
    entry->start = first;
    if (first < kFBasicClusters) {
      const ClusterPlace place = placeOf(first);
      const std::int32_t h = place.sector > kSectorsPerSide ? 1 : 0;
      entry->track = 2 * place.cylinder + h;
      entry->sector = place.sector - kSectorsPerSide * h;
      // Where side 1 keeps its numbers 17 to 32, the listing shows the R that is there.
      std::uint8_t probe[kFBasicSectorSize];
      if (h == 1 &&
          reader.readSector(entry->track, place.cylinder, 1, entry->sector, kSizeCode, probe,
                            kFBasicSectorSize) == 0 &&
          reader.readSector(entry->track, place.cylinder, 1, place.sector, kSizeCode, probe,
                            kFBasicSectorSize) > 0) {
        entry->sector = place.sector;
      }
    }
    // The chain, up to the cluster that breaks it (free, reserved or outside the set).
    std::uint8_t chain[kFBasicClusters];
    std::uint32_t clusters = 0;
    const auto chainLink = [&volume](std::uint32_t k) { return chainLinkOf(volume.fat, k); };
    const ChainWalk walk = walkChain(
        first, kFBasicClusters, kWholeChain, chainLink,
        [&chain, &clusters](std::uint32_t k) { chain[clusters++] = static_cast<std::uint8_t>(k); });
    entry->damaged = !walk.ended;
    entry->size = walk.sectors * kFBasicSectorSize;
    entry->length = entry->size;
    if (entry->attributes == kMachineType) findFrame(reader, chain, entry);
    return WalkStep::entry;
  }
  return WalkStep::end;
}

std::uint64_t fBasicBytes() { return std::uint64_t{kFBasicClusters} * kClusterBytes; }

const char* fBasicKind(const VolumeEntry& entry, char* text) {
  const int a = entry.attributes;
  switch (a) {
    case 0:
      return entry.ascii ? "asc" : "bas";
    case 1:
      return "dat";
    case 2:
      return "bin";
    default:
      std::snprintf(text, 8, "0x%02x", static_cast<unsigned>(a & 0xFF));
      return text;
  }
}

void fBasicJsonFields(const VolumeEntry& entry, char* out) {
  static const char* const kKinds[] = {"\"basic\"", "\"data\"", "\"machine\""};
  const int length = std::snprintf(
      out, kMaxJsonFieldsSize, "\"kind\": %s, \"ascii\": %s, \"random\": %s, ",
      entry.attributes >= 0 && entry.attributes < 3 ? kKinds[entry.attributes] : "null",
      entry.ascii ? "true" : "false", entry.random ? "true" : "false");
  if (entry.hasFrame) {
    std::snprintf(out + length, kMaxJsonFieldsSize - static_cast<std::size_t>(length),
                  "\"loadAddress\": %u, \"execAddress\": %u, \"dataLength\": %u, ",
                  static_cast<unsigned>(entry.loadAddress),
                  static_cast<unsigned>(entry.execAddress),
                  static_cast<unsigned>(entry.dataLength));
  }
}

TextKind fBasicTextKind(const VolumeEntry& entry) {
  return entry.ascii ? TextKind::plainText : TextKind::none;
}

void startFBasicRead(const VolumeEntry& entry, EntryCursor* cursor) {
  *cursor = EntryCursor{};
  cursor->next = entry.start;
  cursor->left = entry.length;
}

std::int32_t readFBasic(D88Image& reader, const FBasicVolume& volume, EntryCursor* cursor,
                        std::uint8_t* dest) {
  const auto readCluster = [&reader](std::uint32_t k, std::int32_t sectors, std::uint8_t* at) {
    const ClusterPlace place = placeOf(k);
    return readLogical(reader, place.cylinder, place.sector, sectors, at);
  };
  return readChain(
      cursor, kFBasicClusters, kClusterBytes, kFBasicSectorSize, readCluster,
      [&volume](std::uint32_t k) -> std::uint32_t { return volume.fat[kFatHeader + k]; }, dest);
}
