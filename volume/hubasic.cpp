/*
 * Finds a Hu-BASIC volume on a D88 image, lists its directory and delivers its files' bytes. A
 * mount fills a HuVolume with the FAT, the directory and the geometry that fitted; the walk and
 * the reads work from those copies and go back to the image only for file data. Each step of the
 * walk checks an entry's cluster chain and cuts its length to what the chain holds. A read starts
 * from such an entry, since its cursor takes the start and the length found there, and then
 * follows the FAT cluster by cluster.
 */
#include "hubasic.h"

#include <cstdio>
#include <cstring>

#include "cluster_chain.h"
#include "d88_format.h"
#include "d88_image.h"
#include "hubasic_layout.h"
#include "little_endian.h"
#include "logical_sectors.h"
#include "trimmed_name.h"

namespace {

using namespace hubasic_layout;

// The system clusters span everything up to the directory's end: on 2D 2 × 16 sectors, LS 0 to 31,
// with the FAT at 14 and the directory at 16 to 31; on 2HD 3 × 16, LS 0 to 47.
constexpr HuGeometry kGeometries[] = {
    {"2D", 0x00, 16, 14, 1, 16, 80, 2},
    {"2HD", 0x20, 26, 28, 2, 32, 250, 3},
};

// Checks each entry by itself and follows no chain, so a loop passes here. A FAT of zeros fails at
// cluster 0, a system cluster that reads as free.
bool isValidFat(const HuGeometry& g, const std::uint8_t* fat) {
  for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(g.clusterCount); ++k) {
    std::uint32_t next = 0;
    const Link link = linkOf(g, fat, k, &next);
    if (link == Link::outside) return false;
    if (link == Link::free && k < static_cast<std::uint32_t>(g.systemClusters)) return false;
  }
  return true;
}

// Reads `count` logical sectors from `sector` on into `dest`: LS = track
// index × sectors per track + R - 1, over both sides. True when every one was whole.
bool readLogical(D88Image& reader, const HuGeometry& g, std::int32_t sector, std::int32_t count,
                 std::uint8_t* dest) {
  return readLogicalSectors(reader, sectorsOf(g), sector, count, dest);
}

// True when every record of track 0 is a sector of 256 bytes.
bool trackZeroIsAll256(D88Image& reader) {
  std::uint8_t ids[d88::kSectorIdSize * 64];
  const std::int32_t listed = reader.readTrackIds(0, ids, sizeof ids);
  // A track 0 without sectors proves nothing about the format, so it is refused.
  if (listed == 0) return false;
  for (std::int32_t at = 0; at < listed; at += d88::kSectorIdSize) {
    if (ids[at + 3] != kSizeCode) return false;
  }
  return true;
}

// The geometry is set only once the FAT has passed. The directory read's result is not checked:
// its buffer is zeroed first, and a slot left zero has the mode of a deleted entry.
bool mountGeometry(D88Image& reader, const HuGeometry& g, HuVolume* volume) {
  std::memset(volume->fat, 0, sizeof volume->fat);
  if (!readLogical(reader, g, g.fatStart, g.fatSectors, volume->fat) ||
      !isValidFat(g, volume->fat)) {
    return false;
  }
  volume->geometry = &g;
  std::memset(volume->directory, 0, sizeof volume->directory);
  readLogical(reader, g, g.directoryStart, kHuDirectorySectors, volume->directory);
  volume->next = 0;
  return true;
}

}  // namespace

const HuGeometry& huGeometry(int index) { return kGeometries[index]; }

bool isValidHuFat(const HuGeometry& g, const std::uint8_t* fat) { return isValidFat(g, fat); }

bool mountHuBasic(D88Image& reader, HuVolume* volume) {
  if (!trackZeroIsAll256(reader)) return false;
  const std::int32_t media = reader.mediaType();
  for (const HuGeometry& g : kGeometries) {
    if (g.media == media && mountGeometry(reader, g, volume)) return true;
  }
  for (const HuGeometry& g : kGeometries) {
    if (g.media != media && mountGeometry(reader, g, volume)) return true;
  }
  return false;
}

WalkStep nextHuBasicEntry(HuVolume& volume, VolumeEntry* entry) {
  const HuGeometry& g = *volume.geometry;
  while (volume.next < static_cast<int>(sizeof volume.directory)) {
    const std::uint8_t* raw = volume.directory + volume.next;
    // Moved on before the slot is judged, so that a skipped or returned slot is not seen again by
    // the next call.
    volume.next += kEntrySize;
    const std::uint8_t mode = raw[kModeOffset];
    if (mode == kDeleted || mode == kNeverUsed) continue;
    *entry = VolumeEntry{};
    buildTrimmedName(raw + kNameOffset, kNameSize, raw + kExtensionOffset, kExtensionSize,
                     entry->name);
    std::memcpy(entry->nameBytes, raw + kNameOffset, kNameSize + kExtensionSize);
    entry->nameByteCount = kNameSize + kExtensionSize;
    entry->attributes = mode;
    entry->folder = (mode & kFolder) != 0;
    entry->time = -1;  // the date's encoding is not settled
    entry->size = d88::read16le(raw + kSizeOffset);
    entry->loadAddress = d88::read16le(raw + kLoadOffset);
    entry->execAddress = d88::read16le(raw + kExecOffset);
    const std::uint32_t first = firstOf(raw);
    entry->start = first;
    // Cluster 5 starts at LS 80: track 5, sector 1 on 2D, but track 3, sector 3 on 2HD (80 = 3 ×
    // 26 + 2). Out of range, both fields keep their defaults.
    if (first < static_cast<std::uint32_t>(g.clusterCount)) {
      const std::uint32_t sector = first * kSectorsPerCluster;
      entry->track =
          static_cast<std::int32_t>(sector / static_cast<std::uint32_t>(g.sectorsPerTrack));
      entry->sector =
          static_cast<std::int32_t>(sector % static_cast<std::uint32_t>(g.sectorsPerTrack) + 1);
    }
    if (entry->folder) return WalkStep::entry;
    // The chain's clusters up to the size.
    const auto chainLink = [&g, &volume](std::uint32_t k) { return chainLinkOf(g, volume.fat, k); };
    // The walk asks for the size in whole sectors: 5,000 bytes need 20. If the chain gives only
    // its first cluster, 16 sectors, the length becomes 4,096 and the entry is damaged.
    const ChainWalk walk = walkChain(first, static_cast<std::uint32_t>(g.clusterCount),
                                     (entry->size + kHuSectorSize - 1) / kHuSectorSize, chainLink,
                                     [](std::uint32_t) {});
    const std::uint32_t bytes = walk.sectors * kHuSectorSize;
    std::uint32_t ignored = 0;
    // Tested apart from the walk because a file of size 0 asks for no sectors, and its byte count
    // alone could not show a bad first cluster.
    const bool badFirst = first >= static_cast<std::uint32_t>(g.clusterCount) ||
                          linkOf(g, volume.fat, first, &ignored) == Link::free;
    entry->length = bytes < entry->size ? bytes : entry->size;
    entry->damaged = badFirst || bytes < entry->size;
    return WalkStep::entry;
  }
  return WalkStep::end;
}

// System clusters count too: 80 × 4,096 = 327,680 bytes on 2D.
std::uint64_t huBasicBytes(const HuVolume& volume) {
  return std::uint64_t{static_cast<std::uint32_t>(volume.geometry->clusterCount)} * kClusterBytes;
}

const char* huBasicKind(const VolumeEntry& entry, char* text) {
  const int a = entry.attributes;
  // Bits 3 to 6 are masked off, so 0x41 still shows as bin; 0x81 matches no case and is printed
  // whole.
  switch (a & 0x87) {
    case 0x01:
      return "bin";
    case 0x02:
      return "bas";
    case 0x04:
      return "asc";
    case 0x80:
      return "dir";
    default:
      std::snprintf(text, 8, "0x%02x", static_cast<unsigned>(a & 0xFF));
      return text;
  }
}

void huBasicJsonFields(const VolumeEntry& entry, char* out) {
  std::snprintf(out, kMaxJsonFieldsSize, "\"loadAddress\": %u, \"execAddress\": %u, \"mode\": %d, ",
                static_cast<unsigned>(entry.loadAddress), static_cast<unsigned>(entry.execAddress),
                entry.attributes);
}

// Compares the whole mode byte, without the mask of huBasicKind: 0x42 lists as bas but gives none
// here.
TextKind huBasicTextKind(const VolumeEntry& entry) {
  const int attributes = entry.attributes;
  return attributes == 0x02   ? TextKind::huProgram
         : attributes == 0x04 ? TextKind::plainText
                              : TextKind::none;
}

void startHuBasicRead(const VolumeEntry& entry, EntryCursor* cursor) {
  *cursor = EntryCursor{};
  cursor->next = entry.start;
  cursor->left = entry.length;
}

std::int32_t readHuBasic(D88Image& reader, const HuVolume& volume, EntryCursor* cursor,
                         std::uint8_t* dest) {
  const HuGeometry& g = *volume.geometry;
  const auto readCluster = [&reader, &g](std::uint32_t k, std::int32_t sectors, std::uint8_t* at) {
    return readLogical(reader, g, static_cast<std::int32_t>(k) * kSectorsPerCluster, sectors, at);
  };
  // linkOf leaves next alone for a free or last cluster, so the answer is then k itself and does
  // not mark the chain's end; the cursor's left carries the length already cut to the chain.
  const auto nextOf = [&g, &volume](std::uint32_t k) {
    std::uint32_t next = k;
    linkOf(g, volume.fat, k, &next);
    return next;
  };
  return readChain(cursor, static_cast<std::uint32_t>(g.clusterCount), kClusterBytes, kHuSectorSize,
                   readCluster, nextOf, dest);
}
