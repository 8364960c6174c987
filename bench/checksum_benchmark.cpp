// Benchmark of --checksum=sha256: d88unpack --json extracting the 7168 files
// of the 64-disk workload with and without it, against libcrypto's own
// hashing of the same bytes (each file, and each disk, whose raw image is
// taken as the disk's run of the D88 file, its sector headers included: a
// little more than the tool hashes). The goal: with it, no more than the
// hashing plus 1.10 x the run without it. Prints figures and ratios; never
// fails on them.
//
// Usage: d88unpack_checksum_benchmark [--rounds N] [--dir FOLDER]
#include <cstdio>
#include <filesystem>
#include <string>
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
  const fs::path work = fs::absolute(dir) / "checksum";
  fs::create_directories(work);
  const bench::Workload workload = bench::makeWorkload(64, kSeed);
  const fs::path image = work / "disks.d88";
  bench::writeBytes(image, workload.image.data(), workload.image.size());
  // What the tool hashes: each file, then each disk.
  std::vector<bench::OutputFile> hashed = workload.files;
  std::size_t start = 0, fileBytes = 0;
  for (const bench::OutputFile& file : workload.files) {
    for (const bench::Piece& piece : file.pieces) fileBytes += piece.length;
  }
  for (std::size_t end : workload.imageEnds) {
    hashed.push_back({"disk", {{start, end - start}}, -1});
    start = end;
  }
  const fs::path layout = work / "hashed.layout";
  bench::writeLayout(hashed, layout);
  std::printf("\n--checksum=sha256: %zu files (%.1f MiB) and %zu disks (%.1f MiB) hashed\n",
              workload.files.size(), static_cast<double>(fileBytes) / (1024.0 * 1024.0),
              workload.imageEnds.size(), static_cast<double>(start) / (1024.0 * 1024.0));
  const fs::path out = work / "out";
  std::vector<bench::Contender> contenders = {
      {"d88unpack --json --checksum=sha256",
       {D88UNPACK_EXE, "--json", "--checksum=sha256", image.string()},
       {}},
      {"d88unpack --json", {D88UNPACK_EXE, "--json", image.string()}, {}},
      {"libcrypto's sha256 of the same bytes",
       {BENCH_HASH_FLOOR_EXE, image.string(), layout.string()},
       {}},
  };
  bench::runRounds(contenders, rounds, out);
  bench::printComparison(contenders, rounds);
  // The goal, round by round: (with - hashing) / without, at most 1.10.
  std::vector<double> ratios;
  for (int k = 0; k < rounds; ++k) {
    const double with = contenders[0].walls[static_cast<std::size_t>(k)];
    const double without = contenders[1].walls[static_cast<std::size_t>(k)];
    const double hashing = contenders[2].walls[static_cast<std::size_t>(k)];
    ratios.push_back((with - hashing) / without);
  }
  std::printf("(with - hashing) / without: %.2f, median of the rounds (goal: at most 1.10)\n",
              bench::median(ratios));
  fs::remove_all(out);
  return 0;
}
