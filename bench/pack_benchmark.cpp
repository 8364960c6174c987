// Benchmark of d88pack: the FAT workload's files packed into 64 new 1.44 MiB
// images, against a floor that reads the same files and writes the same
// image bytes and against mformat plus mcopy making the same 64 raw images;
// and one file added to the 64-disk D88 file, against copying that file once.
// Prints figures and ratios; never fails on them.
//
// Usage: d88pack_benchmark [--rounds N] [--dir FOLDER]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fat_workload.h"
#include "measure.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSeed = 20261222;
constexpr int kImages = 64;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  fs::path dir = BENCH_DEFAULT_DIR;
  if (!bench::parseArguments(argc, argv, &rounds, &dir)) return 2;
  dir = fs::absolute(dir) / "pack";
  fs::create_directories(dir);
  std::printf("building the FAT workload with mtools (seed %u) in %s\n", kSeed, dir.c_str());
  const bench::FatWorkload workload = bench::makeFatWorkload(kImages, kSeed, dir);
  if (workload.image.empty()) {
    std::printf("mtools not found: no d88pack benchmark\n");
    return 0;
  }
  // The sources: each disk's tree, copied out by mcopy with its times.
  const fs::path sources = dir / "sources";
  fs::remove_all(sources);
  const std::string quiet = "export MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8; ";
  std::string copyOut = quiet;
  for (std::size_t k = 0; k < workload.raws.size(); ++k) {
    const fs::path tree = sources / std::to_string(k + 1);
    fs::create_directories(tree);
    copyOut += "mcopy -s -n -m -i " + quoted(workload.raws[k]) + " ::/ " + quoted(tree) + " && ";
  }
  if (std::system((copyOut + "true").c_str()) != 0) return 1;
  // One loop of 64 commands for each contender, the same shell around each.
  const auto loop = [&](const std::string& command) {
    std::string script = quiet;
    for (int k = 1; k <= kImages; ++k) {
      std::string line = command;
      const std::string n = std::to_string(k);
      for (std::size_t at; (at = line.find("@N")) != std::string::npos;) line.replace(at, 2, n);
      script += line + " && ";
    }
    return script + "true";
  };
  const fs::path reference = dir / "reference";
  bench::freshFolder(reference);
  const std::string pack =
      std::string(D88PACK_EXE) + " -c -F fat --media=1440 @N.img " + quoted(sources) + "/@N/*";
  if (bench::run({"sh", "-c", loop(pack)}, reference).status != 0) {
    std::printf("d88pack failed on the workload\n");
    return 1;
  }
  std::printf("workload: %d disks' trees, packed into %d new 1.44 MiB images\n\n", kImages,
              kImages);
  const fs::path out = dir / "out";
  std::vector<bench::Contender> contenders = {
      {"d88pack -c, 64 images", {"sh", "-c", loop(pack)}, {}},
      {"floor (read the files, write the image)",
       {"sh", "-c",
        loop(std::string(BENCH_PACK_FLOOR_EXE) + " " + quoted(reference) + "/@N.img @N.img " +
             quoted(sources) + "/@N/*")},
       {}},
      {"mformat + mcopy -s -m, 64 raw images",
       {"sh", "-c",
        loop("mformat -C -f 1440 -i @N.img :: && mcopy -s -m -i @N.img " + quoted(sources) +
             "/@N/* ::")},
       {}},
  };
  bench::runRounds(contenders, rounds, out);
  bench::printComparison(contenders, rounds);

  // One file added to disk 33 of the 64-disk D88 file, in place, against one copy of the file.
  const fs::path image = dir / "adding" / "fat.d88";
  fs::create_directories(image.parent_path());
  bench::writeBytes(image, workload.image.data(), workload.image.size());
  // Two files of different bytes taken in turn, so that every round changes the disk.
  const fs::path folder = image.parent_path();
  std::vector<std::uint8_t> bytes(20000, 0x5A);
  bench::writeBytes(folder / "A.BIN", bytes.data(), bytes.size());
  bytes.assign(bytes.size(), 0xA5);
  bench::writeBytes(folder / "B.BIN", bytes.data(), bytes.size());
  std::printf("\nadding one file of %zu bytes to disk 33 of the %.1f MiB D88 file\n\n",
              bytes.size(), static_cast<double>(workload.image.size()) / (1024.0 * 1024.0));
  // Each contender keeps a turn of its own, since the order of contenders changes
  // from round to round; the copies take their turns only to pay the same shell.
  const auto turn = [&folder](const char* name) {
    return "cd " + quoted(folder) + " && if [ -e " + name + " ]; then rm " + name +
           "; f=A; else : > " + name + "; f=B; fi && ";
  };
  std::vector<bench::Contender> adding = {
      {"d88pack, one file",
       {"sh", "-c", turn("turn") + D88PACK_EXE + " -d 33 " + quoted(image) + " $f.BIN=ADDED.BIN"},
       {}},
      {"cp of the file",
       {"sh", "-c", turn("turn-copy") + "cp " + quoted(image) + " " + quoted(out / "copy.d88")},
       {}},
      // Replacing a file lets the system free the old one's pages and blocks,
      // which a copy into a new name never pays: this copy pays it too.
      {"cp of the file over a copy of it",
       {"sh", "-c",
        turn("turn-over") + "cp " + quoted(image) + " " + quoted(folder / "replaced.d88")},
       {}},
  };
  bench::writeBytes(folder / "replaced.d88", workload.image.data(), workload.image.size());
  bench::runRounds(adding, rounds, out);
  bench::printComparison(adding, rounds);
  fs::remove_all(out);
  return 0;
}
