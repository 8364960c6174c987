/*
 * Keeps a 40-cylinder F-BASIC disk as a flat array of logical sectors, 32 to a cylinder, and turns
 * it into D88 records at the end. Adding a file writes its directory slot, its FAT chain and its
 * data through the same accessors the tests use to damage a disk, so a later call overwrites what
 * an earlier one stored. Removing a sector or changing its R only sets a flag beside the data,
 * which takes effect when the image is made.
 */
#include "fbasic_disk.h"

namespace fixture {

namespace {
constexpr std::size_t kSector = 256;
constexpr int kCylinders = 40;
constexpr int kFatHeader = 5;
}  // namespace

FBasicDisk::FBasicDisk(bool sideOneHigh) : sideOneHigh_(sideOneHigh) {
  sectors_.assign(kCylinders * 32, Bytes(kSector, 0));
  present_.assign(kCylinders * 32, true);
  high_.assign(kCylinders * 32, sideOneHigh);
  setId("S  ");
  Bytes& fat = sector(1, 1);
  // Byte 0 of the FAT sector is 0x00 and bytes 1 to 4 are 0xFF; cluster k's byte is at 5 + k.
  // Cylinders 2 to 39 hold 4 clusters each, which makes 152.
  fat.assign(kSector, 0x00);
  for (int k = 1; k < kFatHeader; ++k) fat[static_cast<std::size_t>(k)] = 0xFF;
  for (int k = 0; k < 152; ++k) setFat(k, 0xFF);
  // 29 sectors of 8 slots make the 232 directory slots.
  for (int s = 4; s <= 32; ++s) sector(1, s).assign(kSector, 0xFF);
}

Bytes& FBasicDisk::sector(int c, int s) {
  return sectors_[static_cast<std::size_t>(32 * c + s - 1)];
}
void FBasicDisk::removeSector(int c, int s) {
  present_[static_cast<std::size_t>(32 * c + s - 1)] = false;
}
void FBasicDisk::cutSector(int c, int s, std::size_t length) { sector(c, s).resize(length); }
void FBasicDisk::flipNumber(int c, int s) {
  high_[static_cast<std::size_t>(32 * c + s - 1)] =
      !high_[static_cast<std::size_t>(32 * c + s - 1)];
}

void FBasicDisk::setFat(int k, std::uint8_t value) {
  sector(1, 1)[static_cast<std::size_t>(kFatHeader + k)] = value;
}

void FBasicDisk::setId(const std::string& id) {
  Bytes& s = sector(0, 3);
  for (std::size_t k = 0; k < id.size(); ++k) s[k] = static_cast<std::uint8_t>(id[k]);
}

void FBasicDisk::setSlot(int slot, const Bytes& raw) {
  // Slot 9 is in sector 5 at offset 32. A short `raw` is padded with zeros, so the whole slot is
  // replaced.
  Bytes& s = sector(1, 4 + slot / 8);
  for (std::size_t k = 0; k < 32; ++k) {
    s[static_cast<std::size_t>(slot % 8) * 32 + k] = k < raw.size() ? raw[k] : 0;
  }
}

int FBasicDisk::clusterRecord(int k) const {
  const int s = clusterSector(k);
  // Cluster 2 starts at logical sector 17, shown as R 1, or as 17 when side 1 is numbered high.
  // Sectors changed by flipNumber are not considered.
  return s > 16 && !sideOneHigh_ ? s - 16 : s;
}

Bytes FBasicDisk::addFile(const FBasicFile& file, std::uint32_t seed, int slot) {
  if (slot < 0) slot = nextSlot_;
  // An explicit slot also moves the position from which the next -1 continues.
  nextSlot_ = slot + 1;
  Bytes raw(32, 0);
  for (std::size_t k = 0; k < 8; ++k)
    raw[k] = k < file.name.size() ? static_cast<std::uint8_t>(file.name[k]) : ' ';
  raw[11] = file.type;
  raw[12] = file.ascii ? 0xFF : 0x00;
  raw[13] = file.access;
  raw[14] = static_cast<std::uint8_t>(file.clusters.empty() ? 0 : file.clusters[0]);
  setSlot(slot, raw);
  Bytes bytes;
  for (std::size_t i = 0; i < file.clusters.size(); ++i) {
    const int k = file.clusters[i];
    const bool last = i + 1 == file.clusters.size();
    // A cluster's byte names the next cluster, or for the last one the sectors used. Clusters {3,
    // 7} with `lastUsed` 2 store 7 at cluster 3 and 0xC1 at cluster 7.
    setFat(k, static_cast<std::uint8_t>(last ? 0xBF + file.lastUsed : file.clusters[i + 1]));
    for (int s = 0; s < (last ? file.lastUsed : 8); ++s) {
      Bytes& data = sector(clusterCylinder(k), clusterSector(k) + s);
      // The seed changes with every sector, so two sectors of a file that are swapped can be told
      // apart.
      data = pattern(kSector,
                     seed * 1009 + static_cast<std::uint32_t>(i * 8 + static_cast<std::size_t>(s)));
      // bytes.size() is the file position where this sector starts. A `head` of 300 bytes fills
      // the first sector and the first 44 bytes of the second.
      for (std::size_t b = 0; b < kSector && bytes.size() + b < file.head.size(); ++b) {
        data[b] = file.head[bytes.size() + b];
      }
      bytes.insert(bytes.end(), data.begin(), data.end());
    }
  }
  return bytes;
}

Image FBasicDisk::image(const std::string& name, int media) const {
  Image image;
  image.name = name;
  image.mediaType = static_cast<std::uint8_t>(media);
  for (int c = 0; c < kCylinders; ++c) {
    for (int s = 1; s <= 32; ++s) {
      const auto at = static_cast<std::size_t>(32 * c + s - 1);
      if (!present_[at]) continue;
      const int h = s > 16 ? 1 : 0;
      const int r = h == 1 && !high_[at] ? s - 16 : s;
      // The track comes into being with its first record, so a side whose sectors are all removed
      // is absent from the image.
      image.tracks[2 * c + h].records.push_back(
          record(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                 static_cast<std::uint8_t>(r), 1, sectors_[at]));
    }
  }
  return image;
}

}  // namespace fixture
