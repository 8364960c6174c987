/*
 * Collects directory entries in memory and lays them out as a FAT12 volume only when raw is
 * called. Adding a folder or file appends finished 32-byte entries to its parent, but folder
 * entries carry start cluster 0, because a folder's place depends on the final size of those
 * before it. raw then sizes the FATs, gives each folder a run of clusters, writes the chains and
 * patches the start clusters in. It works on copies of the entries, so more can be added
 * afterwards and raw called again. A parent must exist before anything is added below it.
 */
#include "fat_builder.h"

#include <algorithm>
#include <cstdio>

namespace fixture {

namespace {

constexpr std::size_t kSector = 512;
constexpr std::size_t kEntry = 32;
constexpr std::uint8_t kMedia = 0xF0;

void put16(Bytes& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

// Entry `cluster` of a FAT12 table.
void setFat(std::uint8_t* fat, std::size_t cluster, unsigned value) {
  // Two 12-bit entries share three bytes. With 0xABC in cluster 2, byte 3 becomes 0xBC and the low
  // half of byte 4 becomes 0xA; in cluster 3, the high half of byte 4 becomes 0xC and byte 5
  // becomes 0xAB. The masks keep the neighbour's half of the shared byte.
  std::uint8_t* at = fat + cluster * 3 / 2;
  if (cluster % 2 == 0) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>((at[1] & 0xF0) | (value >> 8 & 0x0F));
  } else {
    at[0] = static_cast<std::uint8_t>((at[0] & 0x0F) | (value << 4 & 0xF0));
    at[1] = static_cast<std::uint8_t>(value >> 4);
  }
}

// The 11 bytes of a short name, padded with spaces.
Bytes storedName(const std::string& name) {
  Bytes stored(11, ' ');
  std::copy_n(name.begin(), std::min<std::size_t>(11, name.size()), stored.begin());
  return stored;
}

// Rotates the 8-bit sum right by one, then adds the next byte of the name. Long-name slots carry
// this value to tie them to their short entry, so it must be taken over the padded 11 bytes as
// stored.
std::uint8_t checksumOf(const Bytes& name) {
  unsigned sum = 0;
  for (int k = 0; k < 11; ++k)
    sum = ((((sum & 1) << 7) | (sum >> 1)) + name[static_cast<std::size_t>(k)]) & 0xFF;
  return static_cast<std::uint8_t>(sum);
}

// The slots of `longName` for the short name `stored`, in the order they are
// stored: the last slot first.
std::vector<Bytes> longNameSlots(const std::u16string& longName, const Bytes& stored) {
  std::u16string units = longName;
  // Rounds up to whole slots of 13 units. A name of 13 units fills one slot and gets no
  // terminator; one of 14 takes two slots, with a zero and eleven 0xFFFF units after it.
  const std::size_t slots = (units.size() + 12) / 13;
  if (units.size() < slots * 13) units.push_back(0);  // the end, then padding
  units.resize(slots * 13, 0xFFFF);
  // Byte offsets of a slot's 13 units, which are split into runs of 5, 6 and 2 around the fields
  // at 11 to 13 and 26.
  static const int kOffsets[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  std::vector<Bytes> entries;
  // Two slots come out numbered 0x42 and then 0x01: the 0x40 bit marks the end of the name, which
  // is stored first.
  for (std::size_t ordinal = slots; ordinal >= 1; --ordinal) {
    Bytes slot(kEntry, 0);
    slot[0] = static_cast<std::uint8_t>(ordinal | (ordinal == slots ? 0x40 : 0));
    slot[11] = 0x0F;
    slot[13] = checksumOf(stored);
    for (std::size_t k = 0; k < 13; ++k)
      put16(slot, static_cast<std::size_t>(kOffsets[k]), units[(ordinal - 1) * 13 + k]);
    entries.push_back(slot);
  }
  return entries;
}

}  // namespace

FatBuilder::FatBuilder(const Geometry& geometry, int rootEntries)
    : geometry_(geometry), rootEntries_(rootEntries), folders_(1, Folder{-1, {}, {}}) {}

void FatBuilder::addEntry(int parent, const std::string& shortName, std::uint8_t attributes,
                          std::uint32_t size, std::uint16_t start, const std::u16string& longName) {
  // The reference stays valid because nothing in this method adds to folders_.
  Folder& folder = folders_[static_cast<std::size_t>(parent)];
  const Bytes stored = storedName(shortName);
  // The slots must come directly before their short entry. That also leaves the short entry last
  // in the folder, which addFolder relies on.
  if (!longName.empty()) {
    for (Bytes& slot : longNameSlots(longName, stored)) folder.entries.push_back(std::move(slot));
  }
  Bytes entry(kEntry, 0);
  std::copy(stored.begin(), stored.end(), entry.begin());
  entry[11] = attributes;
  // The year counts from 1980, hence 20.
  put16(entry, 0x18, (20 << 9) | (1 << 5) | 1);  // 2000-01-01
  put16(entry, 0x1A, start);
  put32(entry, 0x1C, size);
  folder.entries.push_back(entry);
}

int FatBuilder::addFolder(int parent, const std::string& shortName,
                          const std::u16string& longName) {
  addEntry(parent, shortName, 0x10, 0, 0, longName);
  const int number = static_cast<int>(folders_.size());
  // Notes which entry of the parent raw must patch. With a 14-unit long name in an empty root,
  // slots take entries 0 and 1 and the index is 2.
  folders_[static_cast<std::size_t>(parent)].children.emplace_back(
      folders_[static_cast<std::size_t>(parent)].entries.size() - 1, number);
  // The folder must be in the list before its own entries are added. "." and ".." go in first
  // because raw patches entries 0 and 1 of each folder below the root.
  folders_.push_back(Folder{parent, {}, {}});
  addEntry(number, ".", 0x10, 0, 0, {});
  addEntry(number, "..", 0x10, 0, 0, {});
  return number;
}

void FatBuilder::addFile(int parent, const std::string& shortName, std::uint32_t size,
                         std::uint16_t start, const std::u16string& longName) {
  addEntry(parent, shortName, 0x20, size, start, longName);
}

Bytes FatBuilder::raw() const {
  const std::size_t total =
      static_cast<std::size_t>(geometry_.cylinders * geometry_.heads * geometry_.sectors);
  const std::size_t rootSectors = static_cast<std::size_t>(rootEntries_) * kEntry / kSector;
  // The FATs hold an entry for every cluster after them.
  std::size_t fatSectors = 1;
  // Each step adds a sector to both FATs and so takes two clusters away. With 2880 sectors and 112
  // root entries (7 sectors), it stops at 9: 2854 clusters plus the 2 reserved entries need 4284
  // bytes, and 8 sectors hold only 4096.
  while ((((total - 1 - 2 * fatSectors - rootSectors) + 2) * 3 + 1) / 2 > fatSectors * kSector)
    ++fatSectors;
  const std::size_t dataStart = 1 + 2 * fatSectors + rootSectors;
  const std::size_t clusters = total - dataStart;
  // The root has a fixed size and cannot grow into clusters as the other folders do.
  if (folders_[0].entries.size() > static_cast<std::size_t>(rootEntries_)) return {};
  // Each folder's first cluster and its count of them.
  std::vector<std::size_t> first(folders_.size(), 0), count(folders_.size(), 0);
  // Cluster numbers start at 2. Sizes round up, so a folder of 17 entries (544 bytes) takes two
  // clusters.
  std::size_t next = 2;
  for (std::size_t k = 1; k < folders_.size(); ++k) {
    first[k] = next;
    count[k] =
        std::max<std::size_t>(1, (folders_[k].entries.size() * kEntry + kSector - 1) / kSector);
    next += count[k];
  }
  // next - 2 is the number of clusters the folders take; 4084 is the most a FAT12 volume may have.
  if (next - 2 > clusters || clusters > 4084) return {};

  Bytes raw(total * kSector, 0);
  const std::uint8_t boot[] = {0xEB, 0x3C, 0x90, 'F', 'I', 'X', 'T', 'U', 'R', 'E', ' '};
  std::copy(std::begin(boot), std::end(boot), raw.begin());
  put16(raw, 0x0B, kSector);
  raw[0x0D] = 1;
  put16(raw, 0x0E, 1);
  raw[0x10] = 2;
  put16(raw, 0x11, static_cast<unsigned>(rootEntries_));
  put16(raw, 0x13, static_cast<unsigned>(total));
  raw[0x15] = kMedia;
  put16(raw, 0x16, static_cast<unsigned>(fatSectors));
  put16(raw, 0x18, static_cast<unsigned>(geometry_.sectors));
  put16(raw, 0x1A, static_cast<unsigned>(geometry_.heads));
  raw[510] = 0x55, raw[511] = 0xAA;
  std::uint8_t* fat = raw.data() + kSector;
  setFat(fat, 0, 0xF00 | kMedia);
  setFat(fat, 1, 0xFFF);
  for (std::size_t k = 1; k < folders_.size(); ++k) {
    // A folder in clusters 2 and 3 gets entry 2 = 3 and entry 3 = 0xFFF. Only folders are chained:
    // a file's start cluster is stored in its directory entry without any change to the FAT.
    for (std::size_t c = 0; c < count[k]; ++c) {
      setFat(fat, first[k] + c, c + 1 < count[k] ? static_cast<unsigned>(first[k] + c + 1) : 0xFFF);
    }
  }
  // Copies the first FAT to the second, so it must follow the last setFat.
  std::copy_n(fat, fatSectors * kSector, fat + fatSectors * kSector);
  for (std::size_t k = 0; k < folders_.size(); ++k) {
    Bytes entries;
    for (const Bytes& entry : folders_[k].entries)
      entries.insert(entries.end(), entry.begin(), entry.end());
    if (k > 0) {  // "." and "..": the folder itself and its parent (0: the root)
      put16(entries, 0x1A, static_cast<unsigned>(first[k]));
      // first[0] is never assigned and stays 0, the value that ".." needs when the parent is the
      // root.
      put16(entries, kEntry + 0x1A,
            static_cast<unsigned>(first[static_cast<std::size_t>(folders_[k].parent)]));
    }
    for (const auto& [at, child] : folders_[k].children) {
      put16(entries, at * kEntry + 0x1A,
            static_cast<unsigned>(first[static_cast<std::size_t>(child)]));
    }
    // Cluster 2 is the first data sector, hence the - 2. With the 2880-sector figures above, the
    // root lies at sector 19 and cluster 2 at sector 26.
    const std::size_t sector = k == 0 ? 1 + 2 * fatSectors : dataStart + first[k] - 2;
    std::copy(entries.begin(), entries.end(),
              raw.begin() + static_cast<std::ptrdiff_t>(sector * kSector));
  }
  return raw;
}

Image FatBuilder::image(const std::string& name) const {
  Geometry geometry = geometry_;
  geometry.sizeCode = 2;
  return imageFromRaw(raw(), geometry, name);
}

Image deepTree(const Geometry& geometry, int depth, int units, int files, char16_t unit) {
  FatBuilder volume(geometry);
  const std::u16string name(static_cast<std::size_t>(units), unit);
  int folder = 0;
  for (int level = 1; level <= depth; ++level) {
    char shortName[12];
    std::snprintf(shortName, sizeof shortName, "D%02d", level);
    // Each new folder becomes the parent of the next, so after the loop `folder` is the deepest
    // one, or the root when `depth` is 0.
    folder = volume.addFolder(folder, shortName, name);
  }
  for (int k = 0; k < files; ++k) {
    char shortName[24];
    // Exactly the 11 bytes of a stored name, for example F0000012BIN: eight for the name and three
    // for the extension.
    std::snprintf(shortName, sizeof shortName, "F%07dBIN", k);
    volume.addFile(folder, shortName, 1);
  }
  return volume.image();
}

}  // namespace fixture
