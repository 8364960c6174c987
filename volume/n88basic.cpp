/*
 * Finds an N88-BASIC volume on a disk image, lists its files and reads their bytes. Mounting tries
 * geometries until a FAT copy passes the validity check, then keeps that copy and the directory in
 * the N88Volume, which the later calls work from. The directory walk follows each used entry's
 * chain through the FAT to learn its size. That size bounds the read, so an entry must come from
 * the walk before startN88BasicRead can set a cursor for readN88Basic.
 */
#include "n88basic.h"

#include <cstring>

#include "cluster_chain.h"
#include "d88_image.h"
#include "logical_sectors.h"
#include "n88basic_layout.h"
#include "sectors.h"
#include "trimmed_name.h"

namespace {

using namespace n88basic_layout;

// The geometries, as the disks' makers laid them out.
constexpr N88Geometry kGeometries[] = {
    {"2D", 0x00, 2, 16, 2 * 18 + 1, 12, 8, 160},
    {"1D", 0x30, 1, 16, 18, 12, 8, 80},
    {"2DD", 0x10, 2, 16, 2 * 40, 12, 16, 160},
    {"2HD", 0x20, 2, 26, 2 * 35, 22, 26, 154},
};

// Tells a FAT from other data, and one geometry from another, by where the reserved marks lie. A
// 2D track holds 16 / 8 = 2 clusters, so with the system on track 37 bytes 74 and 75 must be 0xFE.
// Cluster counts stay below 0xC0, so a link and an end mark cannot be confused.
bool isValidCopy(const N88Geometry& g, const std::uint8_t* fat) {
  for (std::int32_t k = 0; k < g.clusterCount; ++k) {
    const std::uint8_t value = fat[k];
    if (clusterTrack(g, k) == g.systemTrack) {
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
    const std::int32_t r = fatRecord(g, copy);
    if (readLogicalSector(reader, sectors, sectorAt(g, g.systemTrack, r), volume->fat) <
            kN88SectorSize ||
        !isValidCopy(g, volume->fat)) {
      continue;
    }
    volume->geometry = &g;
    volume->sideAtTrackC = sideAtTrackC;
    volume->fatCopy = r;
    std::memset(volume->directory, 0, sizeof volume->directory);
    // The result is not looked at: a directory sector that cannot be read leaves zeros, and the
    // walk passes those over as deleted entries.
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
  // The media byte may not match the disk's layout, so the remaining geometries get their turn.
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
    // The offset moves on before the entry is judged, so that neither a skipped slot nor a
    // returned one is seen again by the next call.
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
    // A first cluster outside the volume has no place to show, so track and sector are left as the
    // fresh entry has them.
    if (first < g.clusterCount) {
      const SectorPlace place =
          placeSector(sectorsOf(g, volume.sideAtTrackC),
                      sectorAt(g, clusterTrack(g, first), clusterRecord(g, first, 0)));
      // This is 2 × C + H even for a one-sided disk, whatever track index the image uses for the
      // cylinder.
      entry->track = 2 * place.c + place.h;
      entry->sector = place.r;
    }
    // The chain, up to the cluster that breaks it.
    const ChainWalk walk = walkChain(
        first, static_cast<std::uint32_t>(g.clusterCount), kWholeChain,
        [&volume](std::uint32_t k) { return linkOf(*volume.geometry, volume.fat, k); },
        [](std::uint32_t) {});
    entry->damaged = !walk.ended;
    // On 2D, a full cluster followed by one marked 0xC3 makes 8 + 3 = 11 sectors, so 2,816 bytes.
    entry->size = walk.sectors * kN88SectorSize;
    entry->length = entry->size;
    return WalkStep::entry;
  }
  return WalkStep::end;
}

std::uint64_t n88BasicBytes(const N88Volume& volume) {
  const N88Geometry& g = *volume.geometry;
  // The system track's clusters are counted too: 2D gives 160 × 8 × 256 = 327,680 bytes.
  return std::uint64_t{static_cast<std::uint32_t>(g.clusterCount * g.sectorsPerCluster)} *
         kN88SectorSize;
}

const char* n88BasicKind(const VolumeEntry& entry, char*) {
  const int a = entry.attributes;
  // Bit 0 is tested first, so an entry with both bits set shows as bin.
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
  // The length covers just the sectors the walk counted, so a damaged entry is read up to the
  // break in its chain.
  cursor->left = entry.length;
}

std::int32_t readN88Basic(D88Image& reader, const N88Volume& volume, EntryCursor* cursor,
                          std::uint8_t* dest) {
  const N88Geometry& g = *volume.geometry;
  const LogicalSectors sectors = sectorsOf(g, volume.sideAtTrackC);
  const auto readCluster = [&](std::uint32_t k, std::int32_t count, std::uint8_t* at) {
    const auto cluster = static_cast<std::int32_t>(k);
    // A cluster never crosses a track end, so its sectors are consecutive logical sectors and its
    // first one is enough to find them.
    return readLogicalSectors(reader, sectors,
                              sectorAt(g, clusterTrack(g, cluster), clusterRecord(g, cluster, 0)),
                              count, at);
  };
  return readChain(
      cursor, static_cast<std::uint32_t>(g.clusterCount),
      static_cast<std::uint32_t>(g.sectorsPerCluster * kN88SectorSize), kN88SectorSize, readCluster,
      [&volume](std::uint32_t k) -> std::uint32_t { return volume.fat[k]; }, dest);
}
