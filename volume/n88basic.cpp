#include "n88basic.h"

#include <cstring>

#include "cluster_chain.h"
#include "d88_image.h"
#include "logical_sectors.h"
#include "sectors.h"
#include "trimmed_name.h"

namespace {

constexpr std::int32_t kSizeCode = 1;  // 256-byte sectors

// The geometries, as the disks' makers laid them out.
constexpr N88Geometry kGeometries[] = {
    {"2D", 0x00, 2, 16, 2 * 18 + 1, 12, 8, 160},
    {"1D", 0x30, 1, 16, 18, 12, 8, 80},
    {"2DD", 0x10, 2, 16, 2 * 40, 12, 16, 160},
    {"2HD", 0x20, 2, 26, 2 * 35, 22, 26, 154},
};
constexpr int kFatCopies = 3;

// A FAT byte.
constexpr std::uint8_t kLastCluster = 0xC0;  // + the sectors used of the chain's last cluster
constexpr std::uint8_t kReserved = 0xFE;
constexpr std::uint8_t kFree = 0xFF;

// A directory entry's fields, by offset.
constexpr int kEntrySize = 16;
constexpr int kNameSize = 6;
constexpr int kExtensionOffset = 6;
constexpr int kExtensionSize = 3;
constexpr int kAttributesOffset = 9;
constexpr int kFirstClusterOffset = 10;
constexpr std::uint8_t kDeleted = 0x00;
constexpr std::uint8_t kNeverUsed = 0xFF;

// How the volume's sectors lie: logical track 2 × C + H (one side: C), R 1 up.
LogicalSectors sectorsOf(const N88Geometry& g, bool sideAtTrackC) {
  return {g.sectorsPerTrack, g.sides, sideAtTrackC, kSizeCode, kUnboundedSectors};
}

// The logical sector of record `r` of logical track `track`.
std::int32_t sectorAt(const N88Geometry& g, std::int32_t track, std::int32_t r) {
  return track * g.sectorsPerTrack + r - 1;
}

std::int32_t clustersPerTrack(const N88Geometry& g) {
  return g.sectorsPerTrack / g.sectorsPerCluster;
}

// The last-cluster mark of a FAT byte: the sectors used, 0 when it is none.
std::int32_t usedSectors(const N88Geometry& g, std::uint8_t value) {
  return value > kLastCluster && value <= kLastCluster + g.sectorsPerCluster ? value - kLastCluster
                                                                             : 0;
}

// What the FAT byte of cluster `k` says of it in a chain.
ClusterLink linkOf(const N88Geometry& g, const std::uint8_t* fat, std::uint32_t k) {
  const std::uint8_t value = fat[k];
  if (const std::int32_t used = usedSectors(g, value); used > 0) {
    return {LinkKind::last, 0, static_cast<std::uint32_t>(used)};
  }
  if (value >= g.clusterCount)
    return {LinkKind::broken, 0, 0};  // free, reserved or outside the set
  return {LinkKind::next, value, static_cast<std::uint32_t>(g.sectorsPerCluster)};
}

bool isValidCopy(const N88Geometry& g, const std::uint8_t* fat) {
  const std::int32_t perTrack = clustersPerTrack(g);
  for (std::int32_t k = 0; k < g.clusterCount; ++k) {
    const std::uint8_t value = fat[k];
    if (k / perTrack == g.systemTrack) {
      if (value != kReserved) return false;
    } else if (value >= g.clusterCount && usedSectors(g, value) == 0 && value != kReserved &&
               value != kFree) {
      return false;
    }
  }
  return true;
}

// Reads the first valid FAT copy of the system track of geometry `g` into
// `volume`, with its directory; false when no copy is valid.
bool mountGeometry(D88Image& reader, const N88Geometry& g, bool sideAtTrackC, N88Volume* volume) {
  const LogicalSectors sectors = sectorsOf(g, sideAtTrackC);
  for (int copy = 0; copy < kFatCopies; ++copy) {
    const std::int32_t r = g.directorySectors + 2 + copy;
    if (readLogicalSector(reader, sectors, sectorAt(g, g.systemTrack, r), volume->fat) <
            kN88SectorSize ||
        !isValidCopy(g, volume->fat)) {
      continue;
    }
    volume->geometry = &g;
    volume->sideAtTrackC = sideAtTrackC;
    volume->fatCopy = r;
    std::memset(volume->directory, 0, sizeof volume->directory);
    readLogicalSectors(reader, sectors, sectorAt(g, g.systemTrack, 1), g.directorySectors,
                       volume->directory);
    volume->next = 0;
    return true;
  }
  return false;
}

}  // namespace

const N88Geometry& n88Geometry(int index) { return kGeometries[index]; }

bool isValidN88Fat(const N88Geometry& g, const std::uint8_t* fat) { return isValidCopy(g, fat); }

bool mountN88Basic(D88Image& reader, N88Volume* volume) {
  const bool sideAtTrackC = hasOddTracks(reader);
  const std::int32_t media = reader.mediaType();
  for (const N88Geometry& g : kGeometries) {
    if (g.media == media && mountGeometry(reader, g, sideAtTrackC, volume)) return true;
  }
  for (const N88Geometry& g : kGeometries) {
    if (g.media != media && mountGeometry(reader, g, sideAtTrackC, volume)) return true;
  }
  return false;
}

WalkStep nextN88BasicEntry(N88Volume& volume, VolumeEntry* entry) {
  const N88Geometry& g = *volume.geometry;
  const int end = g.directorySectors * kN88SectorSize;
  while (volume.next < end) {
    const std::uint8_t* raw = volume.directory + volume.next;
    volume.next += kEntrySize;
    if (raw[0] == kDeleted || raw[0] == kNeverUsed) continue;
    *entry = VolumeEntry{};
    buildTrimmedName(raw, kNameSize, raw + kExtensionOffset, kExtensionSize, entry->name);
    std::memcpy(entry->nameBytes, raw, kNameSize + kExtensionSize);
    entry->nameByteCount = kNameSize + kExtensionSize;
    entry->attributes = raw[kAttributesOffset];
    entry->time = -1;
    const std::uint8_t first = raw[kFirstClusterOffset];
    entry->start = first;
    if (first < g.clusterCount) {
      const std::int32_t perTrack = clustersPerTrack(g);
      const SectorPlace place =
          placeSector(sectorsOf(g, volume.sideAtTrackC),
                      sectorAt(g, first / perTrack, first % perTrack * g.sectorsPerCluster + 1));
      entry->track = 2 * place.c + place.h;
      entry->sector = place.r;
    }
    // The chain, up to the cluster that breaks it.
    const ChainWalk walk = walkChain(
        first, static_cast<std::uint32_t>(g.clusterCount), kWholeChain,
        [&volume](std::uint32_t k) { return linkOf(*volume.geometry, volume.fat, k); },
        [](std::uint32_t) {});
    entry->damaged = !walk.ended;
    entry->size = walk.sectors * kN88SectorSize;
    entry->length = entry->size;
    return WalkStep::entry;
  }
  return WalkStep::end;
}

std::uint64_t n88BasicBytes(const N88Volume& volume) {
  const N88Geometry& g = *volume.geometry;
  return std::uint64_t{static_cast<std::uint32_t>(g.clusterCount * g.sectorsPerCluster)} *
         kN88SectorSize;
}

const char* n88BasicKind(const VolumeEntry& entry, char*) {
  const int a = entry.attributes;
  return (a & 0x01) != 0 ? "bin" : (a & 0x80) != 0 ? "bas" : "asc";
}

TextKind n88BasicTextKind(const VolumeEntry& entry) {
  const int attributes = entry.attributes;
  return (attributes & 0x81) == 0x80 ? TextKind::n88Program
         : (attributes & 0x81) == 0  ? TextKind::plainText
                                     : TextKind::none;
}

void startN88BasicRead(const VolumeEntry& entry, EntryCursor* cursor) {
  *cursor = EntryCursor{};
  cursor->next = entry.start;
  cursor->left = entry.length;
}

std::int32_t readN88Basic(D88Image& reader, const N88Volume& volume, EntryCursor* cursor,
                          std::uint8_t* dest) {
  const N88Geometry& g = *volume.geometry;
  const std::int32_t perTrack = clustersPerTrack(g);
  const LogicalSectors sectors = sectorsOf(g, volume.sideAtTrackC);
  const auto readCluster = [&](std::uint32_t k, std::int32_t count, std::uint8_t* at) {
    const std::int32_t r = static_cast<std::int32_t>(k) % perTrack * g.sectorsPerCluster + 1;
    return readLogicalSectors(reader, sectors,
                              sectorAt(g, static_cast<std::int32_t>(k) / perTrack, r), count, at);
  };
  return readChain(
      cursor, static_cast<std::uint32_t>(g.clusterCount),
      static_cast<std::uint32_t>(g.sectorsPerCluster * kN88SectorSize), kN88SectorSize, readCluster,
      [&volume](std::uint32_t k) -> std::uint32_t { return volume.fat[k]; }, dest);
}
