/*
 * Builds an N88-BASIC volume in memory as sectors kept by logical track and R, then turns it into
 * a D88 image. The constructor formats the system track; addFile() writes a directory slot, links
 * the clusters through the FAT and fills their sectors, all by way of the sector() that tests also
 * use to change bytes directly. image() reads this state as it stands, so edits must come before
 * it.
 */
#include "n88_disk.h"

#include <algorithm>

namespace fixture {

// The cluster count is cylinders × sides × sectors per track ÷ sectors per cluster: here 40 × 2 ×
// 16 ÷ 8 = 160.
const N88Kind kN88_2D{"2D", 0x00, 40, 2, 16, 2 * 18 + 1, 12, 8, 160};
const N88Kind kN88_1D{"1D", 0x30, 40, 1, 16, 18, 12, 8, 80};
const N88Kind kN88_2DD{"2DD", 0x10, 80, 2, 16, 2 * 40, 12, 16, 160};
const N88Kind kN88_2HD{"2HD", 0x20, 77, 2, 26, 2 * 35, 22, 26, 154};

namespace {
constexpr std::size_t kSector = 256;
}

N88Disk::N88Disk(const N88Kind& k, bool sideAtC) : kind(k), sideAtC_(sideAtC) {
  const int tracks = kind.cylinders * kind.sides;
  sectors_.assign(
      static_cast<std::size_t>(tracks),
      std::vector<Bytes>(static_cast<std::size_t>(kind.sectorsPerTrack), Bytes(kSector, 0)));
  present_.assign(static_cast<std::size_t>(tracks),
                  std::vector<bool>(static_cast<std::size_t>(kind.sectorsPerTrack), true));
  for (int r = 1; r <= kind.directorySectors; ++r)
    sector(kind.systemTrack, r).assign(kSector, 0xFF);
  // On a 2D disk the copies are R 14, 15 and 16; R 13, between them and the directory, stays zero.
  // The 0xFF leaves a cluster free until setFat() claims it.
  for (int copy = 0; copy < 3; ++copy) {
    sector(kind.systemTrack, kind.directorySectors + 2 + copy).assign(kSector, 0xFF);
  }
  const int perTrack = kind.sectorsPerTrack / kind.sectorsPerCluster;
  for (int k = kind.systemTrack * perTrack; k < (kind.systemTrack + 1) * perTrack; ++k) {
    setFat(k, 0xFE);
  }
}

// Clusters count on from logical track 0 without skipping the system track: on 2D, cluster 75 is
// track 75 / 2 = 37, and clusterRecord() gives 75 % 2 × 8 + 1 = R 9.
int N88Disk::clusterTrack(int k) const {
  return k / (kind.sectorsPerTrack / kind.sectorsPerCluster);
}
int N88Disk::clusterRecord(int k) const {
  return k % (kind.sectorsPerTrack / kind.sectorsPerCluster) * kind.sectorsPerCluster + 1;
}
int N88Disk::trackIndex(int track) const {
  return kind.sides == 2 ? track : sideAtC_ ? track : 2 * track;
}

Bytes& N88Disk::sector(int track, int r) {
  return sectors_[static_cast<std::size_t>(track)][static_cast<std::size_t>(r - 1)];
}

void N88Disk::removeSector(int track, int r) {
  present_[static_cast<std::size_t>(track)][static_cast<std::size_t>(r - 1)] = false;
}

// Call this after addFile(), which replaces the whole contents of the sectors it uses and would
// undo the cut.
void N88Disk::cutSector(int track, int r, std::size_t length) { sector(track, r).resize(length); }

void N88Disk::setFat(int k, std::uint8_t value, int copy) {
  for (int c = 0; c < 3; ++c) {
    if (copy < 0 || copy == c) {
      sector(kind.systemTrack, kind.directorySectors + 2 + c)[static_cast<std::size_t>(k)] = value;
    }
  }
}

void N88Disk::setSlot(int slot, const Bytes& raw) {
  const int perSector = static_cast<int>(kSector / 16);
  Bytes& s = sector(kind.systemTrack, slot / perSector + 1);
  for (std::size_t k = 0; k < 16; ++k) {
    s[static_cast<std::size_t>(slot % perSector) * 16 + k] = k < raw.size() ? raw[k] : 0;
  }
}

Bytes N88Disk::addFile(const std::string& name, const std::string& ext,
                       const std::vector<int>& clusters, int lastUsed, std::uint32_t seed, int slot,
                       std::uint8_t attributes) {
  if (slot < 0) slot = nextSlot_;
  nextSlot_ = slot + 1;
  Bytes raw(16, 0);
  for (std::size_t k = 0; k < 6; ++k)
    raw[k] = k < name.size() ? static_cast<std::uint8_t>(name[k]) : ' ';
  for (std::size_t k = 0; k < 3; ++k)
    raw[6 + k] = k < ext.size() ? static_cast<std::uint8_t>(ext[k]) : ' ';
  raw[9] = attributes;
  raw[10] = clusters.empty() ? 0xFF : static_cast<std::uint8_t>(clusters[0]);
  setSlot(slot, raw);
  Bytes file;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const bool last = i + 1 == clusters.size();
    const int k = clusters[i];
    // A FAT byte names the next cluster, and the last one holds 0xC0 plus the sectors used.
    // Clusters {10, 11} with lastUsed 3 give byte 10 = 11 and byte 11 = 0xC3: on 2D, a file of 8 +
    // 3 sectors.
    setFat(k, last ? static_cast<std::uint8_t>(0xC0 + lastUsed)
                   : static_cast<std::uint8_t>(clusters[i + 1]));
    const int used = last ? lastUsed : kind.sectorsPerCluster;
    for (int s = 0; s < used; ++s) {
      Bytes& data = sector(clusterTrack(k), clusterRecord(k) + s);
      // The step of 64 per cluster exceeds the 26 sectors of the largest cluster, so two sectors
      // of a file never share a seed.
      data = pattern(kSector,
                     seed * 977 + static_cast<std::uint32_t>(i * 64 + static_cast<std::size_t>(s)));
      file.insert(file.end(), data.begin(), data.end());
    }
  }
  return file;
}

// Neither the FAT nor the directory changes here, so addFile() must have set the chain first; the
// bytes it returned then no longer match the disk.
void N88Disk::fillChain(const std::vector<int>& clusters, const Bytes& bytes) {
  std::size_t at = 0;
  for (const int k : clusters) {
    for (int s = 0; s < kind.sectorsPerCluster; ++s) {
      for (std::uint8_t& byte : sector(clusterTrack(k), clusterRecord(k) + s)) {
        byte = at < bytes.size() ? bytes[at] : 0;
        ++at;
      }
    }
  }
}

Image N88Disk::image(const std::string& name, int media) const {
  Image image;
  image.name = name;
  image.mediaType = media < 0 ? kind.media : static_cast<std::uint8_t>(media);
  for (std::size_t t = 0; t < sectors_.size(); ++t) {
    const int track = static_cast<int>(t);
    const auto c = static_cast<std::uint8_t>(kind.sides == 2 ? track / 2 : track);
    const auto h = static_cast<std::uint8_t>(kind.sides == 2 ? track % 2 : 0);
    Track& out = image.tracks[trackIndex(track)];
    // The stored sectors of this track and their removals are ignored, so edits through sector(0,
    // r) don't show in a 2HD image.
    if (kind.sides == 2 && kind.sectorsPerTrack == 26 && track == 0) {
      // Track 0 of side 0 of a 2HD disk: 26 sectors of 128 bytes, FM.
      for (int r = 1; r <= 26; ++r)
        out.records.push_back(record(0, 0, static_cast<std::uint8_t>(r), 0, Bytes(128, 0x4E)));
      continue;
    }
    for (std::size_t r = 0; r < sectors_[t].size(); ++r) {
      if (!present_[t][r]) continue;
      out.records.push_back(record(c, h, static_cast<std::uint8_t>(r + 1), 1, sectors_[t][r]));
    }
  }
  return image;
}

Image n88ProgramDisk(const std::string& name) {
  N88Disk disk(kN88_2D);
  disk.addFile(name, "", {10}, 1, 1, 0, 0x80);
  Bytes& sector = disk.sector(disk.clusterTrack(10), disk.clusterRecord(10));
  // addFile() has just filled this sector with its pattern, so it is cleared first and zeros
  // follow the program's bytes.
  std::fill(sector.begin(), sector.end(), 0);
  const Bytes program = {0x07, 0x80, 0x0A, 0x00, 0x81, 0x00, 0x00, 0x00};
  std::copy(program.begin(), program.end(), sector.begin());
  return disk.image();
}

}  // namespace fixture
