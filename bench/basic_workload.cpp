/*
 * Builds whole disks in memory and works out which bytes of the finished D88 file belong to which
 * file. For each disk one of the fill functions draws cluster chains from a pool, adds the files
 * to the fixture disk and appends their names and sector lists to a shared list. Offsets exist
 * only once the disks have been serialized together, so makeBasicWorkload then looks up each
 * recorded sector by disk, track and R. One random engine runs through all disks, so an added,
 * dropped or reordered draw changes the files generated after it.
 */
#include "basic_workload.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>

#include "fbasic_disk.h"
#include "hu_disk.h"
#include "n88_disk.h"

namespace bench {
namespace {

// One sector of a file: its disk, track index and R, and the bytes it gives.
struct SectorUse {
  // Together the key under which makeBasicWorkload finds the sector's data offset, so they must
  // use the numbering of fixture::Placement.
  int image, track, r;
  // Can be below 256 only in the last sector of a Hu-BASIC file, whose size is kept in bytes; the
  // other layouts use whole sectors.
  std::size_t used;
};

// The free clusters of a disk in the order files take them: mostly in turn,
// every fourth file from the far end, so that about one file in four is
// fragmented.
std::vector<int> freeClusters(int first, int last, const std::vector<int>& taken) {
  // Both ends of the range are included, and the ascending result lets takeClusters treat front
  // and back as the two ends of the disk.
  std::vector<int> clusters;
  for (int k = first; k <= last; ++k) {
    bool used = false;
    for (int t : taken) used = used || t == k;
    if (!used) clusters.push_back(k);
  }
  return clusters;
}

// `size` bytes of a tokenized program: lines of keywords, strings, remarks,
// DATA and constants, then the end (a link or length of 0) and zeros.
std::vector<std::uint8_t> programBytes(bool hubasic, std::size_t size) {
  static const char n88Body[] =
      "\x91 \"SCORE\";S:\x89 \x0E\x64\x00:\x82 I=\x12 \xDC \x0F\x20:\x83:A=\x1D\x00\x00\x40\x81"
      "*\x1F\xCD\xCC\xCC\xCC\xCC\xCC\x4C\x7D:\x84 1,\"A:B\",3:\x8F\xE9 DONE \xB1\xB2";
  static const char huBody[] =
      "\x8F \"SCORE\";S:\x80 \x0B\x64\x00:\x8D I=\x02 \xE0 "
      "\x12\x20\x00:\x8E:A=\x15\x81\x00\x00\x00\x0F"
      ":\x94 1,\"A:B\",3:' DONE \xB1\xB2";
  // The bodies contain zero bytes, so their length comes from sizeof, less the literal's own
  // terminator; a plain C string conversion would stop at the first zero.
  const std::string body =
      hubasic ? std::string(huBody, sizeof huBody - 1) : std::string(n88Body, sizeof n88Body - 1);
  std::vector<std::uint8_t> bytes;
  // Five bytes surround the body: two of link or length, two of line number and the closing zero.
  const std::size_t line = 5 + body.size();
  unsigned address = 0x8021, number = 10;
  // The extra 2 keeps room for the end word. An N88 line takes 76 bytes, so a 256-byte program
  // gets three lines and 28 zeros; a size too small for one line gives zeros alone.
  while (bytes.size() + line + 2 <= size) {
    address += static_cast<unsigned>(line);
    // Hu-BASIC lines start with their own length, N88-BASIC lines with the address of the next
    // line, which is why address advances first: 0x8021 + 76 gives 0x806D in the first line.
    const unsigned first = hubasic ? static_cast<unsigned>(line) : address;
    for (const unsigned word : {first, number}) {
      bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(word >> 8 & 0xFF));
    }
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.push_back(0);
    number += 10;
  }
  bytes.resize(size, 0);  // the end, then zeros
  return bytes;
}

// Removes up to `count` clusters from the pool; the chain is shorter when the pool runs dry. With
// fromTheEnd, odd steps take the highest cluster: four from a pool of 0 to 9 give 0, 9, 1, 8. The
// callers check that the pool is not empty, so the chain has at least one cluster.
std::vector<int> takeClusters(std::vector<int>& pool, int count, bool fromTheEnd) {
  std::vector<int> chain;
  for (int k = 0; k < count && !pool.empty(); ++k) {
    if (fromTheEnd && k % 2 == 1) {
      chain.push_back(pool.back());
      pool.pop_back();
    } else {
      chain.push_back(pool.front());
      pool.erase(pool.begin());
    }
  }
  return chain;
}

void fillN88(fixture::N88Disk& disk, int image, std::mt19937& random, bool programs,
             std::vector<std::pair<std::string, std::vector<SectorUse>>>* files) {
  std::vector<int> pool = freeClusters(0, disk.kind.clusters - 1, {74, 75});
  for (int k = 0; !pool.empty() && k < 192; ++k) {
    // Keep one random draw per statement: the order in which C++ evaluates call arguments is
    // unspecified, so two draws in one call could give different disks with different compilers.
    const std::vector<int> chain =
        takeClusters(pool, 1 + static_cast<int>(random() % 6), k % 4 == 3);
    const int used = 1 + static_cast<int>(random() % 8);
    char name[8];
    std::snprintf(name, sizeof name, "F%03d", k);
    disk.addFile(name, "BAS", chain, used, random(), -1, programs ? 0x80 : 0x00);
    std::vector<SectorUse> sectors;
    std::vector<std::pair<int, int>> logical;  // logical track and R of each sector
    for (std::size_t i = 0; i < chain.size(); ++i) {
      // Only the last cluster is partly filled: a chain of 3 with used = 5 has 8 + 8 + 5 = 21
      // sectors, or 5376 bytes.
      const int count = i + 1 == chain.size() ? used : 8;
      // Placements are looked up by this track index, while disk.sector takes the clusterTrack
      // number, so both are recorded.
      const int track = disk.trackIndex(disk.clusterTrack(chain[i]));
      for (int s = 0; s < count; ++s) {
        sectors.push_back({image, track, disk.clusterRecord(chain[i]) + s, 256});
        logical.emplace_back(disk.clusterTrack(chain[i]), disk.clusterRecord(chain[i]) + s);
      }
    }
    if (programs) {
      const std::vector<std::uint8_t> program = programBytes(false, 256 * logical.size());
      for (std::size_t k = 0; k < logical.size(); ++k) {
        fixture::Bytes& sector = disk.sector(logical[k].first, logical[k].second);
        std::copy(program.begin() + static_cast<std::ptrdiff_t>(256 * k),
                  program.begin() + static_cast<std::ptrdiff_t>(256 * k + 256), sector.begin());
      }
    }
    files->emplace_back(std::string(name) + ".BAS", sectors);
  }
}

void fillHu(fixture::HuDisk& disk, int image, std::mt19937& random, bool programs,
            std::vector<std::pair<std::string, std::vector<SectorUse>>>* files) {
  std::vector<int> pool = freeClusters(2, disk.kind.clusters - 1, {});
  for (int k = 0; !pool.empty() && k < 128; ++k) {
    const std::vector<int> chain =
        takeClusters(pool, 1 + static_cast<int>(random() % 3), k % 4 == 3);
    // Bytes in the last cluster, 1 to 4096. With two clusters and 300 bytes the size is 4396, the
    // last cluster uses 2 sectors, and the final sector holds 44 bytes. Three full clusters make
    // 12288, which still fits the 16-bit size.
    const int lastBytes = 1 + static_cast<int>(random() % 4096);
    const auto size =
        static_cast<std::uint16_t>((chain.size() - 1) * 4096 + static_cast<std::size_t>(lastBytes));
    char name[8];
    std::snprintf(name, sizeof name, "F%03d", k);
    disk.addFile({name, "BIN", static_cast<std::uint8_t>(programs ? 0x02 : 0x01), chain,
                  (lastBytes + 255) / 256, size, 0x8000, 0x8000},
                 random());
    std::vector<SectorUse> sectors;
    const std::vector<std::uint8_t> program =
        programs ? programBytes(true, size) : std::vector<std::uint8_t>{};
    std::size_t left = size;
    for (int cluster : chain) {
      for (int s = 0; s < 16 && left > 0; ++s) {
        // ls counts sectors from 0 across the whole disk; R counts from 1 within a track, hence
        // the + 1.
        const int ls = 16 * cluster + s;
        const std::size_t used = left < 256 ? left : 256;
        sectors.push_back(
            {image, ls / disk.kind.sectorsPerTrack, ls % disk.kind.sectorsPerTrack + 1, used});
        if (programs) {
          const std::size_t at = size - left;
          std::copy(program.begin() + static_cast<std::ptrdiff_t>(at),
                    program.begin() + static_cast<std::ptrdiff_t>(at + used),
                    disk.sector(ls).begin());
        }
        left -= used;
      }
    }
    files->emplace_back(std::string(name) + ".BIN", sectors);
  }
}

// Takes no `programs` flag, so that argument of makeBasicWorkload has no effect on F-BASIC disks.
void fillFBasic(fixture::FBasicDisk& disk, int image, std::mt19937& random,
                std::vector<std::pair<std::string, std::vector<SectorUse>>>* files) {
  std::vector<int> pool = freeClusters(0, 151, {});
  for (int k = 0; !pool.empty() && k < 232; ++k) {
    const std::vector<int> chain =
        takeClusters(pool, 1 + static_cast<int>(random() % 3), k % 4 == 3);
    const int used = 1 + static_cast<int>(random() % 8);
    char name[8];
    std::snprintf(name, sizeof name, "F%03d", k);
    disk.addFile({name, static_cast<std::uint8_t>(k % 3), false, 0, chain, used, {}}, random());
    std::vector<SectorUse> sectors;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const int count = i + 1 == chain.size() ? used : 8;
      for (int s = 0; s < count; ++s) {
        sectors.push_back(
            {image, disk.clusterTrack(chain[i]), disk.clusterRecord(chain[i]) + s, 256});
      }
    }
    files->emplace_back(name, sectors);
  }
}

}  // namespace

Workload makeBasicWorkload(BasicLayout layout, int images, std::uint32_t seed, bool programs) {
  std::mt19937 random(seed);
  std::vector<fixture::Image> disks;
  std::vector<std::pair<std::string, std::vector<SectorUse>>> found;
  // Running totals: the index in `found` just past each disk's last file, so 40 files and then 35
  // are stored as 40 and 75.
  std::vector<std::size_t> perDisk;
  for (int image = 0; image < images; ++image) {
    if (layout == BasicLayout::hubasic) {
      fixture::HuDisk disk(fixture::kHu2D);
      fillHu(disk, image, random, programs, &found);
      disks.push_back(disk.image("HUBENCH"));
    } else if (layout == BasicLayout::fbasic) {
      fixture::FBasicDisk disk;
      fillFBasic(disk, image, random, &found);
      disks.push_back(disk.image("FMBENCH"));
    } else {
      fixture::N88Disk disk(fixture::kN88_2D);
      fillN88(disk, image, random, programs, &found);
      disks.push_back(disk.image("N88BENCH"));
    }
    perDisk.push_back(found.size());
  }
  Workload workload;
  std::vector<fixture::Placement> placements;
  workload.image = fixture::build(disks, &placements);
  std::map<std::tuple<int, int, int>, std::size_t> where;  // image, track, r -> data offset
  for (const fixture::Placement& p : placements) where[{p.image, p.track, p.r}] = p.offset;
  std::size_t next = 0;
  for (int image = 0; image < images; ++image) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d/", image + 1);
    workload.files.push_back({number, {}});
    for (; next < perDisk[static_cast<std::size_t>(image)]; ++next) {
      OutputFile file{number + found[next].first, {}};
      for (const SectorUse& s : found[next].second) {
        // Each sector becomes a piece of its own, even next to its neighbour. at() throws for a
        // sector that was never placed, so a wrong track or R cannot pass as offset 0.
        file.pieces.push_back({where.at({s.image, s.track, s.r}), s.used});
      }
      workload.files.push_back(std::move(file));
    }
  }
  return workload;
}

}  // namespace bench
