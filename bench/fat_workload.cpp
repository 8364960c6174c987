/*
 * Fills real FAT12 volumes through mtools, then reads each raw image back to learn which sectors
 * hold each file. Once all the disks are joined into one D88 file, those logical sectors are
 * turned into offsets within it, which give the expected pieces of each output file. This takes
 * two passes, because the offsets are known only after the joining. One random generator runs
 * through all the disks in turn, so adding or moving a single draw changes everything built after
 * it.
 */
#include "fat_workload.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <tuple>

#include "mtools_volume.h"

namespace bench {
namespace {

const fixture::Geometry kGeometry = {80, 2, 18, 2};  // 1.44 MiB
// The reader below takes this size as given instead of reading it from the boot sector, so it must
// agree with kGeometry: 80 * 2 * 18 * 512 is 1,474,560 bytes.
constexpr std::size_t kSectorSize = 512;

// Little-endian, as FAT stores its numbers; at + 1 must lie within b.
unsigned u16(const fixture::Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t u32(const fixture::Bytes& b, std::size_t at) {
  return u16(b, at) | std::uint32_t{u16(b, at + 2)} << 16;
}

// The folders and files of a raw FAT12 image, each file with the logical
// sectors of its data in order, by their long names where they have one:
// read here independently of d88unpack.
struct Found {
  std::string path;                                            // a folder's ends in a slash
  std::vector<std::pair<std::uint32_t, std::size_t>> sectors;  // logical sector, bytes used
  std::int64_t modified = -1;  // its date and time, in local time as DOS wrote it
};

// The time of the entry at `at`: DOS dates count years from 1980, times two seconds.
std::int64_t entryTime(const fixture::Bytes& raw, std::size_t at) {
  const unsigned time = u16(raw, at + 0x16), date = u16(raw, at + 0x18);
  std::tm local{};
  // tm_year counts from 1900, so 1980 is 80. The date 0x5A21 splits into year 45, month 1 and day
  // 1, which is 1 January 2025.
  local.tm_year = 80 + static_cast<int>(date >> 9);
  local.tm_mon = static_cast<int>(date >> 5 & 0xF) - 1;
  local.tm_mday = static_cast<int>(date & 0x1F);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>(time >> 5 & 0x3F);
  local.tm_sec = static_cast<int>(time & 0x1F) * 2;
  // Lets mktime decide whether summer time applied on that date; a fixed 0 would shift summer
  // dates by an hour in zones that have it.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

// Appends each folder before its contents, so that whoever creates the entries in order finds the
// parent already there.
void walkRaw(const fixture::Bytes& raw, std::vector<Found>* found) {
  const unsigned perCluster = raw[0x0D];
  const unsigned reserved = u16(raw, 0x0E), fats = raw[0x10], rootEntries = u16(raw, 0x11);
  const unsigned perFat = u16(raw, 0x16);
  const unsigned rootStart = reserved + fats * perFat;
  // With the usual figures of a 1.44 MiB disk, 1 reserved sector, 2 FATs of 9 sectors and 224 root
  // entries, the root starts at sector 19 and the data at 19 + 14 = 33.
  const unsigned dataStart = rootStart + rootEntries * 32 / kSectorSize;
  // Two FAT12 entries share three bytes. Cluster 2 is the low 12 bits of the word at byte 3,
  // cluster 3 the high 12 bits of the word at byte 4.
  const auto next = [&](unsigned cluster) {
    const unsigned pair = u16(raw, reserved * kSectorSize + cluster * 3 / 2);
    return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
  };
  const auto chainSectors = [&](unsigned first) {
    std::vector<std::uint32_t> sectors;
    // Data clusters are numbered from 2, and values from 0xFF8 mark the end of a chain. An empty
    // file has first cluster 0 and so gets no sectors.
    for (unsigned c = first; c >= 2 && c < 0xFF8; c = next(c)) {
      for (unsigned k = 0; k < perCluster; ++k)
        sectors.push_back(dataStart + (c - 2) * perCluster + k);
    }
    return sectors;
  };
  // The long name its slots give the short entry at `at`: ASCII, as the
  // workload writes them; empty when there is none.
  std::string units;
  // Set by the slots that walk passes and used up by the next short entry, across sector borders
  // too.
  int slots = 0;
  unsigned checksum = 0;
  const auto longName = [&](std::size_t at) {
    unsigned sum = 0;
    for (int k = 0; k < 11; ++k) {
      // The checksum of the 11 short name bytes: rotate right by one bit, then add the next byte.
      // Slots that carry another sum do not belong to this entry, and its short name is used
      // instead.
      sum = ((((sum & 1) << 7) | (sum >> 1)) + raw[at + static_cast<std::size_t>(k)]) & 0xFF;
    }
    std::string name;
    if (slots > 0 && sum == checksum) {
      for (char c : units) {
        if (c == '\0') break;
        name += c;
      }
    }
    // Cleared on every call, so that a name cannot pass to a later entry or into the folder walked
    // next.
    slots = 0;
    return name;
  };
  // A std::function, because the lambda has to call itself. It takes sectors rather than a first
  // cluster, since the root directory has no chain.
  std::function<void(const std::vector<std::uint32_t>&, const std::string&)> walk =
      [&](const std::vector<std::uint32_t>& sectors, const std::string& prefix) {
        for (std::uint32_t s : sectors) {
          for (std::size_t e = 0; e < kSectorSize; e += 32) {
            const std::size_t at = s * kSectorSize + e;
            // A zero first byte ends the whole directory, not just this sector.
            if (raw[at] == 0) return;
            if (raw[at] != 0xE5 && raw[at + 11] == 0x0F) {  // a slot: 13 units of the name
              // Slots are stored last part first, and the one marked 0x40 carries their number.
              // "Games and Saves" has 15 characters and so two slots: slot 2 comes first and fills
              // from unit 13, then slot 1 from unit 0.
              if (raw[at] & 0x40) {
                slots = raw[at] & 0x3F;
                units.assign(static_cast<std::size_t>(slots) * 13, '\0');
                checksum = raw[at + 13];
              }
              const std::size_t base = static_cast<std::size_t>((raw[at] & 0x3F) - 1) * 13;
              // The gaps step over the attribute, type and checksum at bytes 11 to 13 and the
              // cluster field at bytes 26 and 27.
              const int offsets[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
              for (int k = 0; k < 13 && base + 13 <= units.size(); ++k) {
                const unsigned unit = u16(raw, at + static_cast<std::size_t>(offsets[k]));
                units[base + static_cast<std::size_t>(k)] =
                    unit < 0x80 ? static_cast<char>(unit) : '\0';
              }
              continue;
            }
            // Skips deleted entries, volume labels and the dot entries; following "." or ".."
            // would walk in circles.
            if (raw[at] == 0xE5 || raw[at] == '.' || (raw[at + 11] & 0x08)) {
              slots = 0;
              continue;
            }
            std::string name = longName(at);
            if (name.empty()) {
              for (int k = 0; k < 8 && raw[at + k] != ' '; ++k)
                name += static_cast<char>(raw[at + k]);
              if (raw[at + 8] != ' ') {
                name += '.';
                for (int k = 8; k < 11 && raw[at + k] != ' '; ++k)
                  name += static_cast<char>(raw[at + k]);
              }
            }
            const unsigned first = u16(raw, at + 0x1A);
            if (raw[at + 11] & 0x10) {
              // A folder's size field is not used: its chain alone tells how far it reaches.
              found->push_back({prefix + name + "/", {}, entryTime(raw, at)});
              walk(chainSectors(first), prefix + name + "/");
              continue;
            }
            Found file{prefix + name, {}, entryTime(raw, at)};
            // The size cuts off the unused end of the last cluster: 700 bytes give one sector of
            // 512 and one of 188.
            std::size_t left = u32(raw, at + 0x1C);
            for (std::uint32_t sector : chainSectors(first)) {
              if (left == 0) break;
              const std::size_t used = std::min(left, kSectorSize);
              file.sectors.push_back({sector, used});
              left -= used;
            }
            found->push_back(file);
          }
        }
      };
  std::vector<std::uint32_t> root;
  for (unsigned s = rootStart; s < dataStart; ++s) root.push_back(s);
  walk(root, "");
}

// Fills one volume: three folders with long names, files of mixed sizes that
// use most of the disk, two in three of them with long names, and every other
// one written after fillers that are then deleted, so that it lands in their
// holes, fragmented.
void fill(fixture::MtoolsVolume& volume, std::mt19937& random) {
  volume.makeFolder("Games and Saves");
  volume.makeFolder("Games and Saves/Saved Games");
  volume.makeFolder("Documents");
  const char* folders[] = {"", "Games and Saves/", "Games and Saves/Saved Games/", "Documents/"};
  std::size_t total = 0;
  std::vector<std::pair<std::string, std::size_t>> later;
  std::vector<std::string> fillers;
  // Fillers do not count towards the total. The last file adds at most 90,099 bytes, so the kept
  // files stay within 1,318,898 bytes and fit the disk.
  for (int k = 0; total < 1200 * 1024; ++k) {
    const std::size_t size = 100 + random() % (k % 4 == 0 ? 90000 : 12000);
    char name[48];
    if (k % 3 == 0) {
      std::snprintf(name, sizeof name, "F%03d.BIN", k);
    } else {
      std::snprintf(name, sizeof name, "File %03d with a%s long name.bin", k,
                    k % 3 == 1 ? "" : " rather");
    }
    const std::string path = folders[random() % 4] + std::string(name);
    if (k % 2 == 0) {
      volume.write(path, fixture::pattern(size, random()));
      fillers.push_back("FILL" + std::to_string(k) + ".TMP");
      volume.write(fillers.back(), fixture::pattern(1 + random() % 6000, 1));
    } else {
      // Only odd k come here, so these files have at most 12,099 bytes; the large sizes fall on
      // multiples of 4, written at once.
      later.emplace_back(path, size);
    }
    total += size;
  }
  // Must come before the delayed writes, which are meant to land in the space this frees.
  for (const std::string& filler : fillers) volume.remove(filler);
  for (const auto& [path, size] : later) volume.write(path, fixture::pattern(size, random()));
}

}  // namespace

FatWorkload makeFatWorkload(int images, std::uint32_t seed, const std::filesystem::path& folder) {
  FatWorkload workload;
  if (!fixture::haveMtools()) return workload;
  // The standard fixes this generator's sequence, and fill takes remainders instead of library
  // distributions, so the draws are the same with any standard library.
  std::mt19937 random(seed);
  std::vector<fixture::Image> disks;
  std::vector<std::vector<Found>> found(static_cast<std::size_t>(images));
  for (int disk = 0; disk < images; ++disk) {
    const std::filesystem::path raw = folder / ("disk" + std::to_string(disk + 1) + ".raw");
    fixture::MtoolsVolume volume(raw, kGeometry);
    fill(volume, random);
    // One failed volume gives up the whole workload, so a caller that finds an image has every
    // disk.
    if (!volume.ok()) return FatWorkload{};
    workload.raws.push_back(raw);
    disks.push_back(volume.image("FATBENCH"));
    walkRaw(volume.bytes(), &found[static_cast<std::size_t>(disk)]);
  }
  std::vector<fixture::Placement> placements;
  workload.image = fixture::build(disks, &placements);
  std::map<std::tuple<int, int, int>, std::size_t> where;  // image, track, r -> data offset
  for (const fixture::Placement& p : placements) where[{p.image, p.track, p.r}] = p.offset;
  for (int disk = 0; disk < images; ++disk) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d/", disk + 1);
    // The disk's own folder comes before its contents and has no time of its own to check or set.
    workload.files.push_back({number, {}});
    for (const Found& item : found[static_cast<std::size_t>(disk)]) {
      OutputFile file{number + item.path, {}, item.modified};
      for (const auto& [sector, used] : item.sectors) {
        // Tracks count both sides in turn and R starts at 1: logical sector 33 is track 1, R 16. A
        // sector without a placement makes at() throw.
        const int track = static_cast<int>(sector / kGeometry.sectors);
        const int r = static_cast<int>(sector % kGeometry.sectors) + 1;
        file.pieces.push_back({where.at({disk, track, r}), used});
      }
      workload.files.push_back(std::move(file));
    }
  }
  return workload;
}

}  // namespace bench
