// Benchmark of collections: the 64-image workload kept as 64 files of one
// disk each, read by one d88unpack --many run (-j 1 and -j 8) against 64
// single runs one after another and against xargs -P 8 starting one run a
// file; then the same files in one ZIP, read by --many against bsdtar's own
// decompression of it plus 1.10 x --many reading the 64 files. Prints figures
// and ratios; never fails on them.
//
// Usage: d88unpack_many_benchmark [--rounds N] [--dir FOLDER]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "measure.h"
#include "workload.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSeed = 20261222;

// The share of reading the files themselves that reading them from an archive
// may add to the archive's own decompression.
constexpr double kFromFiles = 1.10;

// Prints `reading`'s ratio to the time of `decompressing` plus kFromFiles x
// `fromFiles`: of the medians, and the median of each round's own ratio.
void printArchiveRatio(const bench::Contender& reading, const bench::Contender& decompressing,
                       const bench::Contender& fromFiles, int rounds) {
  std::vector<double> each;
  for (int round = 0; round < rounds; ++round) {
    const auto k = static_cast<std::size_t>(round);
    each.push_back(reading.walls[k] / (decompressing.walls[k] + kFromFiles * fromFiles.walls[k]));
  }
  const double floor =
      bench::median(decompressing.walls) + kFromFiles * bench::median(fromFiles.walls);
  std::printf("| %s / (%s + %.2f x %s) | %.2f | %.2f |\n", reading.name.c_str(),
              decompressing.name.c_str(), kFromFiles, fromFiles.name.c_str(),
              bench::median(reading.walls) / floor, bench::median(each));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  fs::path dir = BENCH_DEFAULT_DIR;
  if (!bench::parseArguments(argc, argv, &rounds, &dir)) return 2;
  const fs::path work = fs::absolute(dir) / "many";
  const fs::path files = work / "files";
  bench::freshFolder(files);
  const bench::Workload workload = bench::makeWorkload(64, kSeed);
  std::size_t start = 0;
  for (std::size_t k = 0; k < workload.imageEnds.size(); ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "disk%02zu.d88", k + 1);
    const std::size_t end = workload.imageEnds[k];
    bench::writeBytes(files / name, workload.image.data() + start, end - start);
    start = end;
  }
  std::printf("\ncollections: %zu files of one disk each, %zu files on them; %u hardware threads\n",
              workload.imageEnds.size(), workload.files.size(),
              std::thread::hardware_concurrency());
  // Every disk's names are the workload's own, none twice: the single runs
  // can share one folder. --many's are -F auto and names as -u reads them.
  const std::string tool = D88UNPACK_EXE;
  const std::string folder = files.string();
  const std::string singles = "for f in '" + folder + "'/*.d88; do '" + tool +
                              "' -F auto -u -C . \"$f\" > /dev/null || exit 1; done";
  const std::string xargs =
      "ls '" + folder + "'/*.d88 | xargs -P 8 -n 1 '" + tool + "' -F auto -u -C . > /dev/null";
  const fs::path out = work / "out";
  std::vector<bench::Contender> serial = {
      {"d88unpack --many -j 1", {tool, "--many", "-j", "1", "-C", ".", folder}, {}},
      {"64 single runs", {"sh", "-c", singles}, {}},
  };
  bench::runRounds(serial, rounds, out);
  bench::printComparison(serial, rounds);
  std::vector<bench::Contender> parallel = {
      {"d88unpack --many -j 8", {tool, "--many", "-j", "8", "-C", ".", folder}, {}},
      {"d88unpack --many -j 1", {tool, "--many", "-j", "1", "-C", ".", folder}, {}},
      {"xargs -P 8, a run a file", {"sh", "-c", xargs}, {}},
  };
  bench::runRounds(parallel, rounds, out);
  bench::printComparison(parallel, rounds);

  // The same files in one ZIP, deflated as zip does by default.
  const fs::path zip = work / "game.zip";
  fs::remove(zip);
  std::vector<std::string> zipping = {"zip", "-q", zip.string()};
  for (const auto& entry : fs::directory_iterator(files)) {
    zipping.push_back(entry.path().filename().string());
  }
  std::sort(zipping.begin() + 3, zipping.end());
  if (bench::run(zipping, files).status != 0) {
    std::printf("\nzip failed; no archive figures\n");
    fs::remove_all(out);
    return 0;
  }
  std::printf("\nthe same files in one ZIP of %ju bytes\n",
              static_cast<std::uintmax_t>(fs::file_size(zip)));
  std::vector<bench::Contender> archive = {
      {"d88unpack --many game.zip", {tool, "--many", "-C", ".", zip.string()}, {}},
      {"bsdtar -xf game.zip", {"bsdtar", "-xf", zip.string()}, {}},
      {"d88unpack --many on the files", {tool, "--many", "-C", ".", folder}, {}},
      {"d88unpack -F auto -u -s game.zip",
       {tool, "-F", "auto", "-u", "-s", "-C", ".", zip.string()},
       {}},
  };
  bench::runRounds(archive, rounds, out);
  bench::printComparison(archive, rounds);
  std::printf("\n| goal: at most 1.00 | of the medians | median of the rounds |\n|---|---|---|\n");
  printArchiveRatio(archive[0], archive[1], archive[2], rounds);
  printArchiveRatio(archive[3], archive[1], archive[2], rounds);
  fs::remove_all(out);
  return 0;
}
