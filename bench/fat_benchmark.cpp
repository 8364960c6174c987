// Benchmark of FAT volumes: d88unpack -F fat -s on 64 disks of 1.44 MiB against
// the machine's floor on the same files and against mcopy -s run over the 64
// raw images one after another. Prints figures and ratios; never fails on them.
//
// Usage: d88unpack_fat_benchmark [--rounds N] [--dir FOLDER]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fat_workload.h"
#include "measure.h"

namespace fs = std::filesystem;

namespace {

// Seeds the one random generator behind all the disks, so every run measures the same volumes.
constexpr std::uint32_t kSeed = 20261222;
constexpr int kImages = 64;

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  fs::path dir = BENCH_DEFAULT_DIR;
  if (!bench::parseArguments(argc, argv, &rounds, &dir)) return 2;
  // The contenders run with the output folder as their working directory, so the paths handed to
  // them must be absolute.
  dir = fs::absolute(dir) / "fat";
  fs::create_directories(dir);
  std::printf("building the FAT workload with mtools (seed %u) in %s\n", kSeed, dir.c_str());
  const bench::FatWorkload workload = bench::makeFatWorkload(kImages, kSeed, dir);
  if (workload.image.empty()) {
    std::printf("mtools not found: no FAT benchmark\n");
    return 0;
  }
  const fs::path image = dir / "fat.d88";
  const std::string layout = (dir / "layout.bin").string();
  bench::writeBytes(image, workload.image.data(), workload.image.size());
  // The floor reads offsets and lengths from this file, so its time holds no work on FAT
  // structures.
  bench::writeLayout(workload.files, layout);
  std::size_t files = 0, fragmented = 0, bytes = 0;
  for (const bench::OutputFile& file : workload.files) {
    if (file.name.back() == '/') continue;
    ++files;
    for (std::size_t k = 1; k < file.pieces.size(); ++k) {
      // Sectors stored back to back lie 528 bytes apart, 512 of data and a 16-byte header, so a
      // forward step of 15 sectors (7,920 bytes) still passes and one of 16 (8,448) counts. The
      // break counts a file once, however many jumps it has.
      if (file.pieces[k].offset > file.pieces[k - 1].offset + 8192) {
        ++fragmented;
        break;
      }
    }
    for (const bench::Piece& piece : file.pieces) bytes += piece.length;
  }
  std::printf("workload: %d disks of 1.44 MiB, %zu files (%zu fragmented), %.1f MiB of file data\n",
              kImages, files, fragmented, static_cast<double>(bytes) / (1024.0 * 1024.0));

  const fs::path out = dir / "out";
  bench::freshFolder(out);
  // This run is not timed. Its output is compared first, so that no figures are printed for a
  // wrong result.
  bench::run({D88UNPACK_EXE, "-F", "fat", "-s", image.string()}, out);
  if (!bench::sameFiles(workload.image, workload.files, out)) return 1;
  std::printf(
      "output check: d88unpack wrote every folder and file byte for byte, with its time\n\n");

  // MTOOLSRC keeps the user's own mtools settings out of the run.
  std::string mcopyAll = "export MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1; ";
  for (std::size_t k = 0; k < workload.raws.size(); ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%02zu", k + 1);
    // The && chain stops at the first failure and hands its status to the shell. The -m option
    // keeps modification times, which d88unpack sets too.
    mcopyAll += std::string("mkdir ") + number + " && mcopy -s -n -m -i '" +
                workload.raws[k].string() + "' ::/ " + number + "/ && ";
  }
  mcopyAll += "true";
  struct Contender {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> walls;
  };
  // The order matters: ratios() divides the first entry by the others, and the labels in against
  // follow entries 1 to 3.
  std::vector<Contender> contenders = {
      {"d88unpack -F fat -s", {D88UNPACK_EXE, "-F", "fat", "-s", image.string()}, {}},
      {"floor (mmap + writev + futimens)", {BENCH_FLOOR_EXE, image.string(), layout}, {}},
      {"floor setting no times", {BENCH_FLOOR_EXE, "--no-times", image.string(), layout}, {}},
      {"mcopy -s, 64 raw images", {"sh", "-c", mcopyAll}, {}},
  };
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      // The start moves on by one each round, so with four contenders round 1 runs 1, 2, 3, 0 and
      // no contender keeps the same place.
      Contender& c = contenders[(k + static_cast<std::size_t>(round)) % contenders.size()];
      bench::freshFolder(out);
      const bench::Sample sample = bench::run(c.argv, out);
      if (sample.status != 0) std::printf("%s exited with %d\n", c.name.c_str(), sample.status);
      // One time is added per contender and round, whatever the exit status, so walls[k] belongs
      // to round k for all of them and ratios() can pair them.
      c.walls.push_back(sample.wall);
    }
  }
  std::printf("%d rounds, medians, each run into an empty folder\n\n", rounds);
  std::printf("| contender | wall |\n|---|---|\n");
  for (const Contender& c : contenders) {
    std::printf("| %s | %.1f ms |\n", c.name.c_str(), 1e3 * bench::median(c.walls));
  }
  // Beside the ratio of the medians, the median of each round's own ratio: the
  // runs of one round follow each other closely, so a shared machine's swings
  // weigh less on it.
  const auto ratios = [&](std::size_t other) {
    std::vector<double> each;
    for (int round = 0; round < rounds; ++round) {
      const auto k = static_cast<std::size_t>(round);
      // Below 1 means d88unpack was faster: 30 ms against 40 ms gives 0.75.
      each.push_back(contenders[0].walls[k] / contenders[other].walls[k]);
    }
    return std::pair{bench::median(contenders[0].walls) / bench::median(contenders[other].walls),
                     bench::median(each)};
  };
  std::printf("\n| ratio | of the medians | median of the rounds |\n|---|---|---|\n");
  const char* against[] = {"floor", "floor setting no times", "mcopy -s"};
  for (std::size_t other = 1; other < contenders.size(); ++other) {
    const auto [ofMedians, ofRounds] = ratios(other);
    std::printf("| d88unpack / %s | %.2f | %.2f |\n", against[other - 1], ofMedians, ofRounds);
  }
  // Only the output goes; the D88 file, the layout and the raw images stay in the folder.
  fs::remove_all(out);
  return 0;
}
