// Benchmark of the containers: the FAT workload's 64 disks of 1.44 MiB, each
// kept as a D88 file of its own, as an FDI file and as a headerless image,
// read with -F fat one file after another; and --split of the 64 FDI files
// against the machine's floor writing the same D88 files. Prints figures and
// ratios; never fails on them.
//
// Usage: d88unpack_container_benchmark [--rounds N] [--dir FOLDER]
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "container_files.h"
#include "fat_workload.h"
#include "measure.h"
#include "raw_disk.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSeed = 20261222;
constexpr int kImages = 64;

// A shell loop that runs `command` (with $n the disk's two digits) for every disk.
std::vector<std::string> everyDisk(const std::string& command) {
  return {
      "sh", "-c",
      "for n in $(seq -w 1 " + std::to_string(kImages) + "); do " + command + " || exit 1; done"};
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  fs::path dir = BENCH_DEFAULT_DIR;
  if (!bench::parseArguments(argc, argv, &rounds, &dir)) return 2;
  const fs::path work = fs::absolute(dir) / "containers";
  fs::create_directories(work);
  std::printf("building the FAT workload with mtools (seed %u) in %s\n", kSeed, work.c_str());
  const bench::FatWorkload workload = bench::makeFatWorkload(kImages, kSeed, work);
  if (workload.image.empty()) {
    std::printf("mtools not found: no container benchmark\n");
    return 0;
  }
  const fs::path disks = work / "disks";
  fs::create_directories(disks);
  for (std::size_t k = 0; k < workload.raws.size(); ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%02zu", k + 1);
    const fixture::Bytes raw = fixture::readFile(workload.raws[k]);
    const fixture::Bytes d88 = fixture::build({fixture::imageFromRaw(raw, {80, 2, 18, 2})});
    const fixture::Bytes fdi = fixture::fdiOf(raw, 80, 2, 18, 512, 4096, 0x30);
    bench::writeBytes(disks / (std::string(number) + ".d88"), d88.data(), d88.size());
    bench::writeBytes(disks / (std::string(number) + ".fdi"), fdi.data(), fdi.size());
    bench::writeBytes(disks / (std::string(number) + ".img"), raw.data(), raw.size());
  }
  std::printf("\ncontainers: %d disks of 1.44 MiB, each as D88, FDI and headerless files\n",
              kImages);
  const fs::path out = work / "out";

  // -F fat from each container, one disk a run, into a folder a disk.
  const std::string exe = quoted(D88UNPACK_EXE);
  const auto readAs = [&](const char* extension) {
    return everyDisk(exe + " -F fat -C $n " + quoted(disks) + "/$n." + extension);
  };
  bench::freshFolder(out);
  bench::run(readAs("fdi"), out);
  const std::map<std::string, fixture::Bytes> fromFdi = [&] {
    std::map<std::string, fixture::Bytes> files;
    for (const auto& item : fs::recursive_directory_iterator(out)) {
      if (item.is_regular_file())
        files[fs::relative(item.path(), out).string()] = fixture::readFile(item.path());
    }
    return files;
  }();
  std::size_t expectedFiles = 0;
  for (const bench::OutputFile& file : workload.files)
    expectedFiles += file.name.back() == '/' ? 0 : 1;
  if (fromFdi.size() != expectedFiles) {
    std::printf("output check failed: %zu files from FDI, %zu expected\n", fromFdi.size(),
                expectedFiles);
    return 1;
  }
  std::printf("output check: -F fat wrote every file of the %d FDI files\n", kImages);
  std::vector<bench::Contender> reading = {
      {"-F fat, 64 FDI files", readAs("fdi"), {}},
      {"-F fat, 64 D88 files", readAs("d88"), {}},
  };
  bench::runRounds(reading, rounds, out);
  bench::printComparison(reading, rounds);
  std::vector<bench::Contender> readingRaw = {
      {"-F fat, 64 headerless files", readAs("img"), {}},
      {"-F fat, 64 D88 files", readAs("d88"), {}},
  };
  bench::runRounds(readingRaw, rounds, out);
  bench::printComparison(readingRaw, rounds);

  // --split of the FDI files against the floor writing the D88 files it
  // writes, gathered into one file, one disk a run as well.
  bench::freshFolder(out);
  bench::run(everyDisk(exe + " --split -C $n " + quoted(disks) + "/$n.fdi"), out);
  fixture::Bytes all;
  std::vector<bench::OutputFile> single;
  for (int k = 1; k <= kImages; ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", k);
    const fixture::Bytes d88 = fixture::readFile(out / number / "01.d88");
    if (d88.empty()) {
      std::printf("output check failed: no %s/01.d88\n", number);
      return 1;
    }
    bench::OutputFile file{std::string(number) + "/01.d88", {{all.size(), d88.size()}}, -1};
    bench::writeLayout({file}, work / (std::string(number) + ".layout"));
    all.insert(all.end(), d88.begin(), d88.end());
  }
  bench::writeBytes(work / "split.bin", all.data(), all.size());
  // The first converted disk reads back as the raw image it came from.
  const fs::path check = work / "check";
  bench::freshFolder(check);
  bench::run({D88UNPACK_EXE, "--raw", (out / "01" / "01.d88").string()}, check);
  if (fixture::readFile(check / "01.img") != fixture::readFile(workload.raws[0])) {
    std::printf("output check failed: --raw of the converted disk 1 is not its raw image\n");
    return 1;
  }
  fs::remove_all(check);
  std::printf("\n--split: %d FDI files to %.1f MiB of D88 files\n", kImages,
              static_cast<double>(all.size()) / (1024.0 * 1024.0));
  std::vector<bench::Contender> split = {
      {"d88unpack --split, 64 FDI files",
       everyDisk(exe + " --split -C $n " + quoted(disks) + "/$n.fdi"),
       {}},
      {"floor (mmap + writev)",
       everyDisk("mkdir $n && " + quoted(BENCH_FLOOR_EXE) + " --no-times " +
                 quoted(work / "split.bin") + " " + quoted(work) + "/$n.layout"),
       {}},
  };
  bench::runRounds(split, rounds, out);
  bench::printComparison(split, rounds);
  fs::remove_all(out);
  return 0;
}
