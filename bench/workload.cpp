/*
 * Builds a D88 file of full disks along with a list of where each expected output file's bytes lie
 * in it. makeWorkload notes every file's start and size while filling the disks, and turns them
 * into pieces once the whole image is built. bytesOf and sameFiles compare real output with those
 * pieces, and writeLayout hands the same pieces to the floor program. Piece offsets mean something
 * only with the image they were made from.
 */
#include "workload.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <tuple>

#include "formatted_disk.h"

namespace bench {
namespace {

constexpr int kCylinders = 80;
constexpr int kEntries = 112;
constexpr int kDataSectors = kCylinders * 2 * fixture::kSectorsPerTrack - fixture::kFirstDataSector;

}  // namespace

// One generator serves every draw in turn: sector shares, tails and pattern seeds. An added or
// moved draw changes all that follow, and so the bytes a seed gives.
Workload makeWorkload(int images, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<fixture::Image> disks;
  std::vector<std::vector<std::tuple<std::string, int, int>>> layout;  // name, start, size
  for (int disk = 0; disk < images; ++disk) {
    // Split the data sectors among the files: at least one each, at most 128
    // (65535 bytes), in random proportions that use up the disk.
    std::vector<int> sectors(kEntries, 1);
    // A file already at 128 sectors is passed over and another drawn, without lowering `left`. The
    // loop can end only while the disk has no more data sectors than 112 x 128 = 14336.
    for (int left = kDataSectors - kEntries; left > 0;) {
      int& pick = sectors[random() % kEntries];
      if (pick < 128) {
        ++pick;
        --left;
      }
    }
    fixture::FormattedDisk formatted(kCylinders);
    layout.emplace_back();
    for (int entry = 0; entry < kEntries; ++entry) {
      const int tail = static_cast<int>(random() % 512);
      // The tail leaves at least one byte in the last sector, so the file still takes exactly its
      // share: 3 sectors with a tail of 100 give 1436 bytes. 128 sectors without a tail would make
      // 65536, hence the cap.
      const int size = std::min(65535, sectors[entry] * 512 - tail);
      char base[9];
      std::snprintf(base, sizeof base, "D%02dF%03d", disk, entry);
      const int start = formatted.addFile(
          base, "BIN", fixture::pattern(static_cast<std::size_t>(size), random()));
      layout.back().emplace_back(std::string(base) + ".BIN", start, size);
    }
    disks.push_back(formatted.image("BENCH"));
  }

  Workload workload;
  std::vector<fixture::Placement> placements;
  workload.image = fixture::build(disks, &placements);
  std::map<std::tuple<int, int, int>, std::size_t> where;  // image, track, r -> data offset
  for (const fixture::Placement& p : placements) where[{p.image, p.track, p.r}] = p.offset;
  std::size_t end = 0;
  for (const fixture::Image& disk : disks) {
    end += fixture::build({disk}).size();
    workload.imageEnds.push_back(end);
  }
  for (int disk = 0; disk < images; ++disk) {
    for (const auto& [name, start, size] : layout[static_cast<std::size_t>(disk)]) {
      OutputFile file{name, {}};
      for (int done = 0, s = start; done < size; done += 512, ++s) {
        const std::size_t length = static_cast<std::size_t>(std::min(512, size - done));
        // A file is taken to run without gaps from `start`, at 9 sectors a track: sector 20 is
        // track 2, R 3. A size of 1436 gives pieces of 512, 512 and 412. at() throws for a sector
        // that was not placed, where [] would add offset 0.
        file.pieces.push_back({where.at({disk, s / 9, s % 9 + 1}), length});
      }
      workload.files.push_back(std::move(file));
    }
  }
  return workload;
}

fixture::Bytes bytesOf(const fixture::Bytes& image, const OutputFile& file) {
  fixture::Bytes bytes;
  for (const Piece& piece : file.pieces) {
    const auto at = image.begin() + static_cast<std::ptrdiff_t>(piece.offset);
    bytes.insert(bytes.end(), at, at + static_cast<std::ptrdiff_t>(piece.length));
  }
  return bytes;
}

// Counts every item below `folder`, so an extra one is caught even when all expected files match.
// Subfolders count too: `files` needs an entry for each, and no name twice.
bool sameFiles(const fixture::Bytes& image, const std::vector<OutputFile>& files,
               const std::filesystem::path& folder) {
  std::size_t seen = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    (void)item;
    ++seen;
  }
  for (const OutputFile& file : files) {
    const std::filesystem::path path = folder / file.name;
    struct stat status {};
    if (file.name.back() == '/') {
      if (!std::filesystem::is_directory(path)) {
        std::printf("output check: no folder %s\n", file.name.c_str());
        return false;
      }
      if (file.modified != -1 &&
          (stat(path.c_str(), &status) != 0 || status.st_mtime != file.modified)) {
        std::printf("output check: folder %s has another modification time\n", file.name.c_str());
        return false;
      }
      continue;
    }
    if (fixture::readFile(path) != bytesOf(image, file)) {
      std::printf("output check: %s differs\n", file.name.c_str());
      return false;
    }
    if (file.modified != -1 &&
        (stat(path.c_str(), &status) != 0 || status.st_mtime != file.modified)) {
      std::printf("output check: %s has another modification time\n", file.name.c_str());
      return false;
    }
  }
  if (seen != files.size())
    std::printf("output check: %zu items instead of %zu\n", seen, files.size());
  return seen == files.size();
}

void writeLayout(const std::vector<OutputFile>& files, const std::filesystem::path& layout) {
  std::ofstream out(layout, std::ios::binary | std::ios::trunc);
  for (const OutputFile& file : files) {
    out.write(file.name.c_str(), static_cast<std::streamsize>(file.name.size() + 1));
    // Fields are written one by one, which keeps struct padding out: a name of 6 characters with
    // one piece takes 7 + 8 + 4 + 12 = 31 bytes.
    out.write(reinterpret_cast<const char*>(&file.modified), 8);
    const auto count = static_cast<std::uint32_t>(file.pieces.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const Piece& piece : file.pieces) {
      const auto offset = static_cast<std::uint64_t>(piece.offset);
      const auto length = static_cast<std::uint32_t>(piece.length);
      out.write(reinterpret_cast<const char*>(&offset), 8);
      out.write(reinterpret_cast<const char*>(&length), 4);
    }
  }
}

}  // namespace bench
