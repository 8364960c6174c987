/*
 * Keeps a volume as a flat list of 256-byte logical sectors, with presence flags beside it. The
 * constructor lays down an empty FAT and directory; addFile then fills a slot, links the clusters
 * and writes their data, and image() turns the sectors into records. Sector, slot and cluster
 * numbers are not range-checked, so callers must stay within the geometry.
 */
#include "hu_disk.h"

namespace fixture {

// The cluster count is the sector count over 16, rounded down: 40 * 2 * 16 / 16 = 80 here, and 77
// * 2 * 26 / 16 = 250 for 2HD, where 4 sectors are left over.
const HuKind kHu2D{"2D", 0x00, 40, 16, 14, 1, 16, 80, 2};
const HuKind kHu2HD{"2HD", 0x20, 77, 26, 28, 2, 32, 250, 3};

namespace {
constexpr std::size_t kSector = 256;
}

// `kind` is a reference, so the geometry passed in must outlive the disk.
HuDisk::HuDisk(const HuKind& k) : kind(k) {
  const auto count = static_cast<std::size_t>(kind.cylinders * 2 * kind.sectorsPerTrack);
  sectors_.assign(count, Bytes(kSector, 0));
  present_.assign(count, true);
  for (int s = 0; s < 16; ++s) sector(kind.directoryStart + s).assign(kSector, 0xFF);
  // 0x8F is the mark of a last cluster with all 16 sectors used, as addFile computes it.
  for (int c = 0; c < kind.systemClusters; ++c) setFat(c, 0x8F);
}

Bytes& HuDisk::sector(int ls) { return sectors_[static_cast<std::size_t>(ls)]; }
void HuDisk::removeSector(int ls) { present_[static_cast<std::size_t>(ls)] = false; }
// Call it after addFile, which replaces the sectors of its clusters with full ones.
void HuDisk::cutSector(int ls, std::size_t length) { sector(ls).resize(length); }

// With one FAT sector an entry is one byte and `high` is ignored. Otherwise each sector holds 128
// entries, low parts first and high parts 128 bytes further on: cluster 200 uses offsets 72 and
// 200 of the second sector.
void HuDisk::setFat(int k, std::uint8_t value, std::uint8_t high) {
  if (kind.fatSectors == 1) {
    sector(kind.fatStart)[static_cast<std::size_t>(k)] = value;
    return;
  }
  Bytes& fat = sector(kind.fatStart + k / 128);
  fat[static_cast<std::size_t>(k % 128)] = value;
  fat[static_cast<std::size_t>(k % 128 + 128)] = high;
}

// Eight slots fit a sector, so slot 9 is at offset 32 of the second one. A short `raw` is
// completed with zeros.
void HuDisk::setSlot(int slot, const Bytes& raw) {
  Bytes& s = sector(kind.directoryStart + slot / 8);
  for (std::size_t k = 0; k < 32; ++k) {
    s[static_cast<std::size_t>(slot % 8) * 32 + k] = k < raw.size() ? raw[k] : 0;
  }
}

Bytes HuDisk::addFile(const HuFile& file, std::uint32_t seed, int slot) {
  if (slot < 0) slot = nextSlot_;
  // An explicit slot moves the counter too, so the next default follows it, even backwards.
  nextSlot_ = slot + 1;
  Bytes raw(32, 0);
  raw[0] = file.mode;
  for (std::size_t k = 0; k < 13; ++k)
    raw[1 + k] = k < file.name.size() ? static_cast<std::uint8_t>(file.name[k]) : ' ';
  for (std::size_t k = 0; k < 3; ++k)
    raw[14 + k] = k < file.ext.size() ? static_cast<std::uint8_t>(file.ext[k]) : ' ';
  raw[17] = 0x20;
  raw[18] = static_cast<std::uint8_t>(file.size);
  raw[19] = static_cast<std::uint8_t>(file.size >> 8);
  raw[20] = static_cast<std::uint8_t>(file.load);
  raw[21] = static_cast<std::uint8_t>(file.load >> 8);
  raw[22] = static_cast<std::uint8_t>(file.exec);
  raw[23] = static_cast<std::uint8_t>(file.exec >> 8);
  const int first = file.clusters.empty() ? 0 : file.clusters[0];
  // Cluster numbers are split into 7 low bits and a high part, as in the FAT: 200 becomes 72 and
  // 1. An empty chain records cluster 0.
  raw[30] = static_cast<std::uint8_t>(first % 128);
  raw[31] = static_cast<std::uint8_t>(first / 128);
  setSlot(slot, raw);
  Bytes bytes;
  for (std::size_t i = 0; i < file.clusters.size(); ++i) {
    const int k = file.clusters[i];
    if (i + 1 == file.clusters.size()) {
      // Ends the chain: 1 used sector gives 0x80 and 16 give 0x8F. Links have a low part below
      // 0x80, so the two cannot be confused.
      setFat(k, static_cast<std::uint8_t>(0x7F + file.lastUsed));
    } else {
      const int next = file.clusters[i + 1];
      setFat(k, static_cast<std::uint8_t>(next % 128), static_cast<std::uint8_t>(next / 128));
    }
    for (int s = 0; s < 16; ++s) {
      Bytes& data = sector(16 * k + s);
      // The pattern's seed follows the position in the chain, not the cluster number, so sectors
      // read in the wrong order show up as wrong data.
      data = pattern(
          kSector, seed * 1009 + static_cast<std::uint32_t>(i * 16 + static_cast<std::size_t>(s)));
      bytes.insert(bytes.end(), data.begin(), data.end());
    }
  }
  // Only shortens: if the size exceeds the chain, the result is just what the clusters hold.
  if (bytes.size() > file.size) bytes.resize(file.size);
  return bytes;
}

Image HuDisk::image(const std::string& name, int media) const {
  Image image;
  image.name = name;
  image.mediaType = media < 0 ? kind.media : static_cast<std::uint8_t>(media);
  for (std::size_t ls = 0; ls < sectors_.size(); ++ls) {
    // Skipping before the track is looked up leaves a track with no sectors out of the image
    // altogether.
    if (!present_[ls]) continue;
    const int track = static_cast<int>(ls) / kind.sectorsPerTrack;
    const int r = static_cast<int>(ls) % kind.sectorsPerTrack + 1;
    image.tracks[track].records.push_back(record(static_cast<std::uint8_t>(track / 2),
                                                 static_cast<std::uint8_t>(track % 2),
                                                 static_cast<std::uint8_t>(r), 1, sectors_[ls]));
  }
  return image;
}

}  // namespace fixture
