// Benchmark of whole disks out: d88unpack --raw and --split on 64 2DD disks
// (80 cylinders, 2 sides, 16 sectors of 256 bytes, each track's records
// interleaved), each against the machine's floor writing the same bytes, and
// --sectors beside them. Prints figures and ratios; never fails on them.
//
// Usage: d88unpack_whole_benchmark [--rounds N] [--dir FOLDER]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "measure.h"
#include "raw_disk.h"
#include "workload.h"

namespace fs = std::filesystem;

namespace {

// The code below repeats these shapes as plain numbers (80, 2, 16, 256 and 160), so a change to
// kGeometry has to be made there too.
constexpr int kImages = 64;
const fixture::Geometry kGeometry{80, 2, 16, 1};

// Each disk's raw image and its single-disk file, as pieces of the D88 file.
struct WholeWorkload {
  fixture::Bytes image;
  std::vector<bench::OutputFile> raw, split;
};

// Interleaves the records before building the file, then sorts their placements back, so a raw
// image is expected as many scattered pieces rather than one run. The split pieces come from
// walking the built file by its own size fields.
WholeWorkload makeWholeWorkload() {
  std::vector<fixture::Image> images;
  for (int disk = 0; disk < kImages; ++disk) {
    const std::size_t size = std::size_t{80} * 2 * 16 * 256;
    fixture::Image image = fixture::imageFromRaw(
        fixture::pattern(size, static_cast<std::uint32_t>(disk + 1)), kGeometry);
    // An interleave of 2, as many formatters wrote: 1, 9, 2, 10, ...
    for (auto& [index, track] : image.tracks) {
      std::vector<fixture::Record> interleaved;
      // Each turn takes one record from either half of the 16, so sectors 1 and 2 lie two records
      // apart and a raw image cannot follow file order.
      for (int k = 0; k < 8; ++k) {
        interleaved.push_back(track.records[static_cast<std::size_t>(k)]);
        interleaved.push_back(track.records[static_cast<std::size_t>(k + 8)]);
      }
      track.records = interleaved;
    }
    images.push_back(image);
  }
  WholeWorkload workload;
  std::vector<fixture::Placement> placements;
  workload.image = fixture::build(images, &placements);
  // A raw image runs by track and then by R. Sorting first lets the loop below simply append: each
  // disk ends with 80 x 2 x 16 = 2560 pieces of 256 bytes, 655360 bytes in all.
  std::sort(placements.begin(), placements.end(), [](const auto& a, const auto& b) {
    return std::tie(a.image, a.track, a.r) < std::tie(b.image, b.track, b.r);
  });
  workload.raw.resize(kImages);
  for (const fixture::Placement& p : placements) {
    workload.raw[static_cast<std::size_t>(p.image)].pieces.push_back({p.offset, p.length});
  }
  std::size_t start = 0;
  for (int disk = 0; disk < kImages; ++disk) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.img", disk + 1);
    workload.raw[static_cast<std::size_t>(disk)].name = name;
    const fixture::Bytes& bytes = workload.image;
    // The disk's size stands little-endian at 0x1C of its header: bytes B0 A2 0A 00 give 0x0AA2B0,
    // or 697008. The top byte is widened first, since a shift by 24 could reach an int's sign bit.
    const std::size_t size = bytes[start + 0x1C] | bytes[start + 0x1D] << 8 |
                             bytes[start + 0x1E] << 16 | std::size_t{bytes[start + 0x1F]} << 24;
    std::snprintf(name, sizeof name, "%02d.d88", disk + 1);
    workload.split.push_back({name, {{start, size}}, -1});
    // Disks lie back to back, so this one's end is the next one's start.
    start += size;
  }
  return workload;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  fs::path dir = BENCH_DEFAULT_DIR;
  if (!bench::parseArguments(argc, argv, &rounds, &dir)) return 2;
  const fs::path work = fs::absolute(dir) / "whole";
  fs::create_directories(work);
  const WholeWorkload workload = makeWholeWorkload();
  const fs::path image = work / "disks.d88";
  bench::writeBytes(image, workload.image.data(), workload.image.size());
  std::printf("\nwhole disks: %d 2DD disks of 80 x 2 x 16 x 256 bytes, %.1f MiB of D88 file\n",
              kImages, static_cast<double>(workload.image.size()) / (1024.0 * 1024.0));
  const fs::path out = work / "out";
  const struct {
    const char* option;
    const std::vector<bench::OutputFile>* files;
  } kinds[] = {{"--raw", &workload.raw}, {"--split", &workload.split}};
  for (const auto& kind : kinds) {
    const std::string layout = (work / (std::string(kind.option + 2) + ".layout")).string();
    bench::writeLayout(*kind.files, layout);
    // The folder must be empty before the run, because sameFiles counts what it finds and a
    // leftover would fail the check. The check precedes the timing, so output that differs gets no
    // figures.
    bench::freshFolder(out);
    bench::run({D88UNPACK_EXE, kind.option, image.string()}, out);
    if (!bench::sameFiles(workload.image, *kind.files, out)) return 1;
    std::printf("\n%s: output check: d88unpack wrote every disk byte for byte\n", kind.option);
    std::vector<bench::Contender> contenders = {
        {std::string("d88unpack ") + kind.option, {D88UNPACK_EXE, kind.option, image.string()}, {}},
        {"floor (mmap + writev)", {BENCH_FLOOR_EXE, "--no-times", image.string(), layout}, {}},
    };
    bench::runRounds(contenders, rounds, out);
    bench::printComparison(contenders, rounds);
  }
  std::vector<bench::Contender> map = {
      {"d88unpack --sectors", {D88UNPACK_EXE, "--sectors", image.string()}, {}},
      {"d88unpack -l (the directories only)", {D88UNPACK_EXE, "-l", image.string()}, {}},
  };
  std::printf("\n--sectors: %d records\n", kImages * 160 * 16);
  bench::runRounds(map, rounds, out);
  bench::printComparison(map, rounds);
  // Only the outputs go; the D88 file and the layouts stay in `work`. A failed check returns
  // earlier and leaves the outputs as well.
  fs::remove_all(out);
  return 0;
}
