// Benchmark: d88unpack against tar -xf and against the machine's floor on the
// same 7168 files. Prints figures and ratios; never fails on them.
//
// Usage: d88unpack_benchmark [--rounds N] [--dir FOLDER] [--baseline EXE]
//
// --baseline adds another build of d88unpack (an earlier commit's, say) as a
// contender, measured in the same rounds, so that a change shows as a ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "measure.h"
#include "workload.h"

namespace fs = std::filesystem;

using bench::freshFolder;
using bench::median;
using bench::run;
using bench::Sample;
using bench::writeBytes;

namespace {

constexpr std::uint32_t kSeed = 20261222;
// A double, so that dividing integer byte counts by it keeps the fraction.
constexpr double kMiB = 1024.0 * 1024.0;

// A command and its timings. main adds one sample to each vector per round, so fresh[i] and
// again[i] come from two consecutive runs of round i.
struct Contender {
  std::string name;
  std::vector<std::string> argv;
  std::vector<Sample> fresh, again;
  double medianWall(const std::vector<Sample>& s) const {
    std::vector<double> v;
    for (const Sample& x : s) v.push_back(x.wall);
    return median(v);
  }
  double medianCpu(const std::vector<Sample>& s) const {
    std::vector<double> v;
    for (const Sample& x : s) v.push_back(x.cpu);
    return median(v);
  }
};

// Writes the expected output files into `folder` and the floor's layout file.
void writeExpected(const bench::Workload& workload, const fs::path& folder, const fs::path& layout,
                   const fs::path& names) {
  freshFolder(folder);
  bench::writeLayout(workload.files, layout);
  // The list that tar reads with -T, one name a line, so the archive holds the files in the order
  // of the workload.
  std::ofstream namesOut(names, std::ios::trunc);
  for (const bench::OutputFile& file : workload.files) {
    const fixture::Bytes bytes = bench::bytesOf(workload.image, file);
    writeBytes(folder / file.name, bytes.data(), bytes.size());
    namesOut << file.name << '\n';
  }
}

// Compares the top level of `actual` with the expected files by name and content. A missing file
// cannot show up in the loop, only in the final count: with one of 7168 missing, the other 7167
// match and the result is still false.
bool sameFiles(const fs::path& expected, const fs::path& actual, std::size_t count) {
  std::size_t seen = 0;
  for (const auto& item : fs::directory_iterator(actual)) {
    ++seen;
    if (fixture::readFile(item.path()) != fixture::readFile(expected / item.path().filename())) {
      std::printf("output check: %s differs\n", item.path().filename().c_str());
      return false;
    }
  }
  if (seen != count) std::printf("output check: %zu files instead of %zu\n", seen, count);
  return seen == count;
}

// Peak resident memory of `argv` run in `cwd` (emptied first when `fresh`),
// measured by a small launcher so that this process's memory does not count.
long peakRssKb(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& report,
               bool fresh) {
  if (fresh) freshFolder(cwd);
  std::vector<std::string> measured = {BENCH_PEAK_RSS_EXE};
  measured.insert(measured.end(), argv.begin(), argv.end());
  // The shell changes folder, drops standard output and sends standard error to the report, where
  // the launcher's figure is read back. Each word is put in single quotes so that spaces in paths
  // do not split it.
  const std::string command = [&] {
    std::string text;
    for (const std::string& word : measured) text += "'" + word + "' ";
    return "cd '" + cwd.string() + "' && " + text + ">/dev/null 2>'" + report.string() + "'";
  }();
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream in(report);
  // Stays -1 when the report cannot be opened or is empty, the same value that a failed command
  // returns.
  long kb = -1;
  in >> kb;
  return kb;
}

// System calls counted by strace -c -f, by name.
std::map<std::string, long> countSyscalls(const std::vector<std::string>& argv, const fs::path& cwd,
                                          const fs::path& report) {
  // -f also counts the calls of child processes and threads, and -o keeps the table apart from
  // what the traced program prints.
  std::vector<std::string> traced = {"strace", "-c", "-f", "-o", report.string()};
  traced.insert(traced.end(), argv.begin(), argv.end());
  std::map<std::string, long> counts;
  // An empty map stands for a failed run, including a machine without strace; reportSyscalls
  // prints a row saying so instead of figures.
  if (run(traced, cwd).status != 0) return counts;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    // A data row has the columns percent, seconds, microseconds per call, calls, errors and name.
    // The errors column is blank when there were none, so a row has five or six words and the name
    // has to be taken from the end.
    if (tokens.size() < 5 || tokens.back() == "total" || tokens.back() == "syscall") continue;
    // Drops the dashed rules of the table, which have enough words but do not begin with a number.
    if (tokens[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    // The calls column is fourth whether or not errors are shown: "25.00 0.000100 1 100 3 openat"
    // stores 100 under openat.
    counts[tokens.back()] = std::atol(tokens[3].c_str());
  }
  return counts;
}

// Prints one table row. Calls named exactly read and lseek are set against the size of the image,
// and the rest are divided by the number of files; other reading calls, such as pread64 or mmap,
// stay in the per-file figure.
void reportSyscalls(const char* what, const std::map<std::string, long>& counts, double files,
                    double imageMiB) {
  if (counts.empty()) {
    std::printf("| %s | strace not available | | |\n", what);
    return;
  }
  long total = 0;
  for (const auto& [name, count] : counts) total += count;
  const long reads = counts.count("read") ? counts.at("read") : 0;
  const long seeks = counts.count("lseek") ? counts.at("lseek") : 0;
  std::string others;
  for (const auto& [name, count] : counts) {
    // Half a call per file is the threshold, so with 7168 files a call is listed from 3584 uses
    // on. This keeps start-up calls out of the row.
    if (count >= files / 2) others += name + " " + std::to_string(count) + ", ";
  }
  std::printf("| %s | %.2f | %.1f reads, %.1f seeks | %s|\n", what,
              static_cast<double>(total - reads - seeks) / files,
              static_cast<double>(reads) / imageMiB, static_cast<double>(seeks) / imageMiB,
              others.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  fs::path dir = BENCH_DEFAULT_DIR;
  std::string baseline;
  for (int k = 1; k < argc; ++k) {
    // An option given last without its value fails the k + 1 test of its branch and ends in the
    // usage message.
    if (std::strcmp(argv[k], "--rounds") == 0 && k + 1 < argc) {
      // atoi gives 0 for text that is not a number, so such input means one round. At least one
      // round is needed for the medians to have a sample.
      rounds = std::max(1, std::atoi(argv[++k]));
    } else if (std::strcmp(argv[k], "--dir") == 0 && k + 1 < argc) {
      dir = argv[++k];
    } else if (std::strcmp(argv[k], "--baseline") == 0 && k + 1 < argc) {
      // Made absolute because the contenders run with the output folder as their working
      // directory, where a relative path would no longer lead to the program.
      baseline = fs::absolute(argv[++k]).string();
    } else {
      std::fprintf(stderr, "Usage: %s [--rounds N] [--dir FOLDER] [--baseline EXE]\n", argv[0]);
      return 2;
    }
  }
  // The image, layout and archive paths are built from dir and handed to commands that run in
  // another folder, so it has to be absolute too.
  dir = fs::absolute(dir);
  fs::create_directories(dir);

  std::printf("building the workload (seed %u) in %s; %u hardware threads\n", kSeed, dir.c_str(),
              std::thread::hardware_concurrency());
  const bench::Workload workload = bench::makeWorkload(64, kSeed);
  const fs::path image = dir / "workload.d88";
  writeBytes(image, workload.image.data(), workload.image.size());
  // A D88 file of several disks is the disks one after another, so cutting the image at the end of
  // disk 1 or disk 8 leaves a complete smaller file. imageEnds counts from 0, hence count - 1.
  for (int count : {1, 8}) {
    writeBytes(dir / ("workload-" + std::to_string(count) + ".d88"), workload.image.data(),
               workload.imageEnds[static_cast<std::size_t>(count - 1)]);
  }
  const fs::path expected = dir / "expected";
  writeExpected(workload, expected, dir / "layout.bin", dir / "names.txt");
  const fs::path tarFile = dir / "workload.tar";
  const std::string makeTar = "tar -cf '" + tarFile.string() + "' -C '" + expected.string() +
                              "' -T '" + (dir / "names.txt").string() + "'";
  if (std::system(makeTar.c_str()) != 0) {
    std::fprintf(stderr, "cannot make the tar archive\n");
    return 1;
  }
  const double files = static_cast<double>(workload.files.size());
  std::size_t dataBytes = 0;
  for (const auto& file : workload.files) {
    for (const auto& piece : file.pieces) dataBytes += piece.length;
  }
  std::printf("workload: %zu images, %zu files, %.1f MiB of file data, image %.1f MiB\n",
              workload.imageEnds.size(), workload.files.size(), dataBytes / kMiB,
              workload.image.size() / kMiB);

  const fs::path out = dir / "out";
  // The output is compared once before any timing, so the figures are printed only for a tool that
  // wrote the expected files.
  freshFolder(out);
  run({D88UNPACK_EXE, image.string()}, out);
  if (!sameFiles(expected, out, workload.files.size())) return 1;
  std::printf("output check: d88unpack wrote every file byte for byte\n\n");

  // The order is fixed: the ratios further down pick the tool, tar and the two floors by index 0
  // to 3.
  std::vector<Contender> contenders = {
      {"d88unpack", {D88UNPACK_EXE, image.string()}, {}, {}},
      {"tar -xf", {"tar", "-xf", tarFile.string()}, {}, {}},
      {"floor (mmap + writev)",
       {BENCH_FLOOR_EXE, image.string(), (dir / "layout.bin").string()},
       {},
       {}},
      {"floor replacing safely",
       {BENCH_FLOOR_EXE, "--safe", image.string(), (dir / "layout.bin").string()},
       {},
       {}},
  };
  // Added last so that it gets index 4 and leaves the other positions unchanged.
  if (!baseline.empty())
    contenders.push_back({"d88unpack (baseline)", {baseline, image.string()}, {}, {}});
  // Options of d88unpack measured beside the default run, into a fresh folder each time.
  struct Variant {
    std::vector<std::string> options;
    std::vector<double> walls;
  };
  std::vector<Variant> variants = {
      {{"-l"}, {}}, {{"-u"}, {}}, {{"--json"}, {}}, {{"-u", "--json"}, {}}};
  std::map<int, std::vector<double>> perImages;  // images -> wall times of d88unpack
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      // Each round starts one contender later, so that no command always runs first or always
      // follows the same background state: with four contenders, round 0 runs 0, 1, 2, 3 and round
      // 1 runs 1, 2, 3, 0.
      Contender& c = contenders[(k + static_cast<std::size_t>(round)) % contenders.size()];
      freshFolder(out);
      c.fresh.push_back(run(c.argv, out));
      // Must follow the fresh run directly, without emptying the folder, since it measures
      // overwriting the files that run left.
      c.again.push_back(run(c.argv, out));
    }
    // The variants run after the contenders in each round, in a fixed order, and only their wall
    // time is kept.
    for (Variant& variant : variants) {
      std::vector<std::string> argv = {D88UNPACK_EXE};
      argv.insert(argv.end(), variant.options.begin(), variant.options.end());
      argv.push_back(image.string());
      freshFolder(out);
      variant.walls.push_back(run(argv, out).wall);
    }
    for (int count : {1, 8}) {
      freshFolder(out);
      perImages[count].push_back(
          run({D88UNPACK_EXE, (dir / ("workload-" + std::to_string(count) + ".d88")).string()}, out)
              .wall);
    }
  }
  // The full image was already timed as the first contender, so its fresh runs serve as the
  // 64-disk samples instead of being repeated.
  for (const Sample& s : contenders[0].fresh) perImages[64].push_back(s.wall);

  // These references are taken after the last push_back into contenders; growing the vector could
  // move its elements and leave them dangling.
  const Contender& tool = contenders[0];
  const Contender& tar = contenders[1];
  const Contender& floor = contenders[2];
  const Contender& safeFloor = contenders[3];
  std::printf(
      "%d rounds, medians; each fresh run into an empty folder, each second run into the "
      "same folder again (every file overwritten)\n\n",
      rounds);
  std::printf("| contender | wall, fresh | CPU, fresh | wall, overwrite | CPU, overwrite |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const Contender& c : contenders) {
    std::printf("| %s | %.1f ms | %.1f ms | %.1f ms | %.1f ms |\n", c.name.c_str(),
                1e3 * c.medianWall(c.fresh), 1e3 * c.medianCpu(c.fresh),
                1e3 * c.medianWall(c.again), 1e3 * c.medianCpu(c.again));
  }
  std::printf("\n| ratio (median wall) | fresh | overwrite |\n|---|---|---|\n");
  // A ratio of two medians, not a median of per-round ratios: 120 ms against 100 ms prints 1.20,
  // and above 1 means that d88unpack is slower.
  std::printf("| d88unpack / floor | %.2f | %.2f |\n",
              tool.medianWall(tool.fresh) / floor.medianWall(floor.fresh),
              tool.medianWall(tool.again) / floor.medianWall(floor.again));
  std::printf("| d88unpack / floor replacing safely | %.2f | %.2f |\n",
              tool.medianWall(tool.fresh) / safeFloor.medianWall(safeFloor.fresh),
              tool.medianWall(tool.again) / safeFloor.medianWall(safeFloor.again));
  std::printf("| d88unpack / tar | %.2f | %.2f |\n",
              tool.medianWall(tool.fresh) / tar.medianWall(tar.fresh),
              tool.medianWall(tool.again) / tar.medianWall(tar.again));
  if (!baseline.empty()) {
    const Contender& base = contenders[4];
    std::printf("| d88unpack / baseline | %.2f | %.2f |\n",
                tool.medianWall(tool.fresh) / base.medianWall(base.fresh),
                tool.medianWall(tool.again) / base.medianWall(base.again));
  }

  std::printf(
      "\n| d88unpack with | median wall, fresh | against the default run |\n|---|---|---|\n");
  // Variants ran into an emptied folder, so they are compared with the fresh runs of the default
  // command and not with the overwriting ones.
  for (const Variant& variant : variants) {
    std::string options;
    for (const std::string& option : variant.options) options += option + " ";
    const double wall = median(variant.walls);
    std::printf("| %s| %.1f ms | %.2f |\n", options.c_str(), 1e3 * wall,
                wall / tool.medianWall(tool.fresh));
  }

  std::printf("\npeak resident memory of d88unpack: fresh %.2f MiB, overwrite %.2f MiB\n",
              peakRssKb(tool.argv, out, dir / "rss.txt", true) / 1024.0,
              peakRssKb(tool.argv, out, dir / "rss.txt", false) / 1024.0);

  std::printf("\n| images | files | median wall | per file |\n|---|---|---|---|\n");
  // 112 is the 7168 files divided over 64 disks, so 8 disks count as 896 files.
  for (int count : {1, 8, 64}) {
    const double wall = median(perImages[count]);
    std::printf("| %d | %d | %.2f ms | %.2f us |\n", count, count * 112, 1e3 * wall,
                1e6 * wall / (count * 112));
  }

  std::printf(
      "\n| d88unpack under strace -c -f | system calls per file besides reading the image | "
      "image reads and seeks per MiB | calls made about once per file or more "
      "|\n|---|---|---|---|\n");
  const double imageMiB = workload.image.size() / kMiB;
  // Emptied once only: the first trace creates the files and the second finds them in place, so
  // the two reports must stay in this order.
  freshFolder(out);
  reportSyscalls("fresh", countSyscalls(tool.argv, out, dir / "strace-fresh.txt"), files, imageMiB);
  reportSyscalls("overwrite", countSyscalls(tool.argv, out, dir / "strace-again.txt"), files,
                 imageMiB);
  // Only the output folder goes; the image, the expected files, the archive and the reports remain
  // in dir.
  fs::remove_all(out);
  return 0;
}
