// Benchmark of the Disk BASIC file systems: d88unpack -F n88basic -s on 64
// N88-BASIC 2D disks full of files, -F hubasic -s on 64 Hu-BASIC ones and
// -F fbasic -s on 64 F-BASIC ones, each against the machine's floor writing
// the same files; then the N88-BASIC and Hu-BASIC disks full of tokenized
// programs, written as listings with --text against the same run without it.
// Prints figures and ratios; never fails on them.
//
// Usage: d88unpack_basic_benchmark [--rounds N] [--dir FOLDER]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "basic_workload.h"
#include "measure.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSeed = 20261222;
constexpr int kImages = 64;

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  fs::path dir = BENCH_DEFAULT_DIR;
  if (!bench::parseArguments(argc, argv, &rounds, &dir)) return 2;
  const struct {
    const char* name;
    bench::BasicLayout layout;
  } layouts[] = {{"n88basic", bench::BasicLayout::n88basic},
                 {"hubasic", bench::BasicLayout::hubasic},
                 {"fbasic", bench::BasicLayout::fbasic}};
  for (const auto& [layout, kind] : layouts) {
    const fs::path work = fs::absolute(dir) / layout;
    fs::create_directories(work);
    const bench::Workload workload = bench::makeBasicWorkload(kind, kImages, kSeed);
    const fs::path image = work / "basic.d88";
    const std::string layoutFile = (work / "layout.bin").string();
    bench::writeBytes(image, workload.image.data(), workload.image.size());
    bench::writeLayout(workload.files, layoutFile);
    std::size_t files = 0, bytes = 0;
    for (const bench::OutputFile& file : workload.files) {
      if (file.name.back() == '/') continue;
      ++files;
      for (const bench::Piece& piece : file.pieces) bytes += piece.length;
    }
    std::printf("\n%s: %d 2D disks, %zu files, %.1f MiB of file data\n", layout, kImages, files,
                static_cast<double>(bytes) / (1024.0 * 1024.0));
    const fs::path out = work / "out";
    bench::freshFolder(out);
    bench::run({D88UNPACK_EXE, "-F", layout, "-s", image.string()}, out);
    if (!bench::sameFiles(workload.image, workload.files, out)) return 1;
    std::printf("output check: d88unpack wrote every file byte for byte\n");
    std::vector<bench::Contender> contenders = {
        {std::string("d88unpack -F ") + layout + " -s",
         {D88UNPACK_EXE, "-F", layout, "-s", image.string()},
         {}},
        {"floor (mmap + writev)", {BENCH_FLOOR_EXE, "--no-times", image.string(), layoutFile}, {}},
    };
    bench::runRounds(contenders, rounds, out);
    bench::printComparison(contenders, rounds);
    fs::remove_all(out);
    if (kind == bench::BasicLayout::fbasic) continue;

    // --text: the same disks with a program in every file.
    const bench::Workload programs = bench::makeBasicWorkload(kind, kImages, kSeed, true);
    const fs::path programImage = work / "programs.d88";
    bench::writeBytes(programImage, programs.image.data(), programs.image.size());
    bench::freshFolder(out);
    bench::run({D88UNPACK_EXE, "-F", layout, "-s", "--text", programImage.string()}, out);
    std::size_t listings = 0;
    for (const auto& item : fs::recursive_directory_iterator(out)) {
      if (item.is_regular_file() && item.path().extension() == ".txt") ++listings;
    }
    std::printf("\n%s with --text: %zu of %zu programs written as listings\n", layout, listings,
                files);
    std::vector<bench::Contender> text = {
        {std::string("d88unpack -F ") + layout + " -s --text",
         {D88UNPACK_EXE, "-F", layout, "-s", "--text", programImage.string()},
         {}},
        {std::string("d88unpack -F ") + layout + " -s",
         {D88UNPACK_EXE, "-F", layout, "-s", programImage.string()},
         {}},
    };
    bench::runRounds(text, rounds, out);
    bench::printComparison(text, rounds);
    fs::remove_all(out);
  }
  return 0;
}
