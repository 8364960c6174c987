// Benchmark of collections: the 64-image workload kept as 64 files of one
// disk each, read by one d88unpack --many run (-j 1 and -j 8) against 64
// single runs one after another and against xargs -P 8 starting one run a
// file. Prints figures and ratios; never fails on them.
//
// Usage: d88unpack_many_benchmark [--rounds N] [--dir FOLDER]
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
  fs::remove_all(out);
  return 0;
}
