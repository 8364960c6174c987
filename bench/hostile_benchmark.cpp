// Benchmark of hostile images: a corpus built as an attacker would (a track
// whose IDs all want one slot of a hash, a track table that makes a reader of
// one track at a time walk the same run again and again, 64 images sharing
// one run, FAT, N88-BASIC and Hu-BASIC chains over flooded tracks, a raw
// image of sectors that hold nothing, a sector map of a staircase of
// tracks, programs that --text lists as nine times their bytes, a FAT tree
// of 32 folders of long names over 32,000 entries whose every path is long),
// every file at most 1.1 MB, run under every layout and option.
// Prints each run's time and output, and per file the worst time, the worst
// bytes written per byte read and the worst listing and messages per byte
// read: the goal is every file done within 1 s, written within twice its
// size, and listed and reported within 32 times its size and 1 MiB. Never
// fails on the figures.
//
// Each run is stopped after --limit seconds (default 10) and may write at
// most 256 MiB, so that a build without the bounds can be measured too:
// D88UNPACK_EXE names the executable to run instead of this build's.
//
// Usage: d88unpack_hostile_benchmark [--dir FOLDER] [--limit SECONDS]
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "d88_builder.h"
#include "fat_builder.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "measure.h"
#include "n88_disk.h"
#include "raw_disk.h"

namespace fs = std::filesystem;
using fixture::Bytes;

namespace {

constexpr std::size_t kMaxFile = 1100000;
constexpr std::uint64_t kMaxOutput = 256u << 20;
constexpr int kMaxRecords = 65535;

// `count` distinct IDs (C, H, R, N) that a multiplicative hash of the ID as
// C | H << 8 | R << 16 | N << 24 (factor 2654435761, top bits) sends to the
// same few slots: the inverse of the factor times 0, 1, 2, ... None is in
// `avoid`; with `n` (0 to 255), only those of that size code.
std::vector<std::uint32_t> collidingIds(int count, const std::set<std::uint32_t>& avoid,
                                        int n = -1) {
  std::uint32_t inverse = 2654435761u;  // Newton's iteration: x = x (2 - a x) mod 2^32
  for (int k = 0; k < 5; ++k) inverse *= 2 - 2654435761u * inverse;
  std::vector<std::uint32_t> ids;
  for (std::uint32_t j = 0; static_cast<int>(ids.size()) < count; ++j) {
    const std::uint32_t id = inverse * j;
    if (avoid.count(id) == 0 && (n < 0 || static_cast<int>(id >> 24) == n)) ids.push_back(id);
  }
  return ids;
}

fixture::Record junk(std::uint32_t id) {
  return fixture::record(static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                         static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 24),
                         {});
}

std::uint32_t idOf(const fixture::Record& r) {
  return std::uint32_t{r.c} | std::uint32_t{r.h} << 8 | std::uint32_t{r.r} << 16 |
         std::uint32_t{r.n} << 24;
}

// Puts junk records with colliding IDs before the real ones of every track
// of `image`, as many as keep the built file within kMaxFile: every lookup
// of a one-track reader walks them, and every insert probes them all. On the
// first track they come after the real ones, with their size code: its first
// record tells that the file is a D88 file, and its sizes which file system
// the disk holds.
void flood(fixture::Image* image) {
  std::set<std::uint32_t> real;
  for (const auto& [index, track] : image->tracks) {
    for (const fixture::Record& r : track.records) real.insert(idOf(r));
  }
  const std::size_t room = kMaxFile - fixture::build({*image}).size();
  const int perTrack =
      std::min<int>(kMaxRecords / 2, static_cast<int>(room / 16 / image->tracks.size()));
  const std::vector<std::uint32_t> ids = collidingIds(perTrack, real);
  const std::vector<std::uint32_t> firstIds =
      collidingIds(perTrack, real, image->tracks.begin()->second.records[0].n);
  for (auto& [index, track] : image->tracks) {
    const bool first = index == image->tracks.begin()->first;
    std::vector<fixture::Record> records;
    for (const std::uint32_t id : first ? firstIds : ids) records.push_back(junk(id));
    records.insert(first ? records.begin() : records.end(), track.records.begin(),
                   track.records.end());
    track.records = records;
  }
}

void putEntry(Bytes& file, std::size_t image, int track, std::uint32_t entry) {
  for (int b = 0; b < 4; ++b) {
    file[image + 0x20 + 4 * static_cast<std::size_t>(track) + static_cast<std::size_t>(b)] =
        static_cast<std::uint8_t>(entry >> (8 * b));
  }
}

std::uint32_t entryOf(const Bytes& file, std::size_t image, int track) {
  const std::size_t at = image + 0x20 + 4 * static_cast<std::size_t>(track);
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
         static_cast<std::uint32_t>(file[at + 3]) << 24;
}

// A flat disk whose 112 files name the sectors of track 0: the even ones
// from its first, which the disk lacks (a lookup of an absent ID), the odd
// ones the eight after it.
fixture::FormattedDisk sharedFlatDisk() {
  fixture::FormattedDisk disk(1);
  for (int k = 0; k < 112; ++k) {
    char base[8];
    std::snprintf(base, sizeof base, "F%03d", k);
    disk.setEntry(k, fixture::Entry{base, "", static_cast<std::uint8_t>(k % 2), 0,
                                    static_cast<std::uint16_t>(k % 2 == 0 ? 9 * 512 : 8 * 512)});
  }
  disk.removeSector(0);
  return disk;
}

// Track 0 of the flat disk and a flood of records with colliding IDs up to
// the file's limit: after its real records, or before them.
fixture::Image floodedFlatTrack(std::size_t room, bool floodFirst = false) {
  fixture::Image image = sharedFlatDisk().image();
  image.tracks.erase(1);
  std::vector<fixture::Record>& records = image.tracks[0].records;
  std::set<std::uint32_t> real;
  for (const fixture::Record& r : records) real.insert(idOf(r));
  const int count = std::min<int>(kMaxRecords - 9,
                                  static_cast<int>((room - fixture::build({image}).size()) / 16));
  std::vector<fixture::Record> junkRecords;
  for (const std::uint32_t id : collidingIds(count, real)) junkRecords.push_back(junk(id));
  records.insert(floodFirst ? records.begin() : records.end(), junkRecords.begin(),
                 junkRecords.end());
  return image;
}

struct Input {
  const char* name;
  Bytes bytes;
};

Bytes indexFlood() { return fixture::build({floodedFlatTrack(kMaxFile)}); }

// Track 1 names the run 16 bytes after track 0, and the directory and the
// files run from track 0 into track 1: a reader of one track at a time walks
// the run anew at every step from one to the other.
Bytes reWalk() {
  Bytes file = fixture::build({floodedFlatTrack(kMaxFile, true)});
  putEntry(file, 0, 1, entryOf(file, 0, 0) + 16);
  return file;
}

// 63 images of a header and one record of no data, each one's track 0 that
// record, which leads to the next header, whose name is a record that leads
// to the next record: all 64 images read the last one's track.
Bytes sharedRun() {
  constexpr std::size_t kStep = 0x2B0 + 16;
  std::vector<fixture::Image> images(64);
  for (int k = 0; k < 63; ++k) {
    images[static_cast<std::size_t>(k)].tracks[0].records = {fixture::record(0, 0, 0, 0, {})};
    images[static_cast<std::size_t>(k)].tracks[0].records[0].recordCount = 0xFFFF;
  }
  images[63] = floodedFlatTrack(kMaxFile - 63 * kStep);
  Bytes file = fixture::build(images);
  for (std::size_t k = 1; k < 64; ++k) {
    const std::size_t next = k * kStep;  // the next header, read as a record
    file[next + 4] = 0xFF, file[next + 5] = 0xFF;
    file[next + 14] = (0x2B0 - 16) & 0xFF, file[next + 15] = (0x2B0 - 16) >> 8;
  }
  return file;
}

// A FAT12 volume of 320 KiB whose 112 root entries all name one chain over
// the whole disk, on flooded tracks.
Bytes fatChains() {
  const fixture::Geometry geometry{40, 2, 8, 2};
  Bytes raw(40 * 2 * 8 * 512, 0);
  const std::uint8_t boot[] = {0xEB, 0x3C, 0x90, 'B', 'E', 'N', 'C', 'H', ' ', ' ',
                               ' ',  0x00, 0x02, 2,   1,   0,   2,   112, 0,   0x80,
                               0x02, 0xFF, 1,    0,   8,   0,   2,   0};
  std::memcpy(raw.data(), boot, sizeof boot);
  raw[510] = 0x55, raw[511] = 0xAA;
  constexpr int kClusters = (640 - 1 - 2 - 7) / 2;
  for (int copy = 0; copy < 2; ++copy) {
    std::uint8_t* fat = raw.data() + 512 * (1 + copy);
    const auto set = [fat](int k, unsigned value) {
      std::uint8_t* at = fat + k * 3 / 2;
      if (k % 2 == 0) {
        at[0] = static_cast<std::uint8_t>(value),
        at[1] = static_cast<std::uint8_t>((at[1] & 0xF0) | (value >> 8));
      } else {
        at[0] = static_cast<std::uint8_t>((at[0] & 0x0F) | (value << 4 & 0xF0)),
        at[1] = static_cast<std::uint8_t>(value >> 4);
      }
    };
    set(0, 0xFFF), set(1, 0xFFF);
    for (int k = 2; k < kClusters + 2; ++k)
      set(k, k + 1 < kClusters + 2 ? static_cast<unsigned>(k + 1) : 0xFFF);
  }
  for (int e = 0; e < 112; ++e) {
    std::uint8_t* entry = raw.data() + 512 * 3 + 32 * e;
    char name[12];
    std::snprintf(name, sizeof name, "F%03d    BIN", e);
    std::memcpy(entry, name, 11);
    entry[0x1A] = 2;
    const std::uint32_t size = kClusters * 1024;
    for (int b = 0; b < 4; ++b) entry[0x1C + b] = static_cast<std::uint8_t>(size >> (8 * b));
  }
  const Bytes data = fixture::pattern(raw.size() - 512 * 10, 7);
  std::copy(data.begin(), data.end(), raw.begin() + 512 * 10);
  fixture::Image image = fixture::imageFromRaw(raw, geometry);
  flood(&image);
  return fixture::build({image});
}

// Every data cluster of an N88-BASIC 2D volume, in order: all but the
// system track's.
std::vector<int> n88DataClusters() {
  std::vector<int> chain;
  for (int k = 0; k < 160; ++k) {
    if (k / 2 != fixture::kN88_2D.systemTrack) chain.push_back(k);
  }
  return chain;
}

// An N88-BASIC 2D volume whose 60 files all name one chain over every data
// cluster, on flooded tracks.
Bytes n88Chains() {
  fixture::N88Disk disk(fixture::kN88_2D);
  const std::vector<int> chain = n88DataClusters();
  for (int slot = 0; slot < 60; ++slot) {
    char name[8];
    std::snprintf(name, sizeof name, "F%04d", slot);
    disk.addFile(name, "BIN", chain, 8, 1, slot);
  }
  fixture::Image image = disk.image();
  flood(&image);
  return fixture::build({image});
}

// An N88-BASIC 2D volume whose 60 programs all name one chain over every
// data cluster, of lines that hold only the keyword that lists longest
// (RANDOMIZE, nine characters a byte): --text would list each as nine times
// its bytes.
Bytes n88Keywords() {
  fixture::N88Disk disk(fixture::kN88_2D);
  const std::vector<int> chain = n88DataClusters();
  for (int slot = 0; slot < 60; ++slot) {
    char name[8];
    std::snprintf(name, sizeof name, "P%04d", slot);
    disk.addFile(name, "", chain, 8, 1, slot, 0x80);
  }
  Bytes program;
  while (program.size() < chain.size() * 8 * 256) {
    const Bytes line = {0x01, 0x80, 0x0A, 0x00};  // any link but the end's, line 10
    program.insert(program.end(), line.begin(), line.end());
    program.insert(program.end(), 250, 0xB9);
    program.push_back(0x00);
  }
  disk.fillChain(chain, program);
  return fixture::build({disk.image()});
}

// A Hu-BASIC 2D volume whose 60 files all name one chain over every data
// cluster, on flooded tracks.
Bytes huChains() {
  fixture::HuDisk disk(fixture::kHu2D);
  fixture::HuFile file;
  for (int k = fixture::kHu2D.systemClusters; k < fixture::kHu2D.clusters; ++k)
    file.clusters.push_back(k);
  file.size = 0xFFFF;
  for (int slot = 0; slot < 60; ++slot) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d", slot);
    file.name = name;
    file.ext = "BIN";
    disk.addFile(file, 1, slot);
  }
  fixture::Image image = disk.image();
  flood(&image);
  return fixture::build({image});
}

// 164 tracks of 255 sectors of 16 KiB that hold no byte, under a header
// that claims 1 GiB: a raw image of 685 MB.
Bytes hollowRaw() {
  fixture::Image image;
  for (int t = 0; t < 164; ++t) {
    for (int r = 1; r <= 255; ++r) {
      image.tracks[t].records.push_back(fixture::record(static_cast<std::uint8_t>(t / 2),
                                                        static_cast<std::uint8_t>(t % 2),
                                                        static_cast<std::uint8_t>(r), 7, {}));
    }
  }
  image.diskSize = 0x40000000u;
  return fixture::build({image});
}

// 164 track entries 16 bytes apart into one run of records: a walk of each
// track that runs to the run's end lists it 164 times.
Bytes sectorStaircase() {
  fixture::Image image;
  for (int k = 0; k < kMaxRecords; ++k)
    image.tracks[0].records.push_back(fixture::record(0, 0, 1, 2, {}));
  Bytes file = fixture::build({image});
  for (int t = 1; t < 164; ++t)
    putEntry(file, 0, t, entryOf(file, 0, 0) + 16 * static_cast<std::uint32_t>(t));
  return file;
}

// The deep tree: 32 nested folders, each named by 255 units of U+0001, the
// deepest holding 31,900 files of one byte whose chain is broken at once, on
// a FAT disk of 80 cylinders of 13 sectors (1.1 MB). Every entry repeats a
// path of 8 KB (49 KB in JSON, where U+0001 is escaped); with 15 folders, of
// 3.8 KB, within the longest path a POSIX system takes.
Bytes deepTree(int depth) {
  return fixture::build({fixture::deepTree(fixture::Geometry{80, 2, 13, 2}, depth, 255, 31900)});
}

struct Outcome {
  double wall = 0;
  bool stopped = false;              // ran past the limit
  std::uint64_t written = 0;         // files, and standard output where it carries files
  std::uint64_t standardOutput = 0;  // listing, or files with -O
  std::uint64_t standardError = 0;
  int status = -1;
  std::string firstMessage;  // the first line on standard error
};

// The bytes of the files below the folder `folder` (a descriptor, closed
// here), each removed with its folders when `remove`. Every name is opened
// from its folder's descriptor, so that a tree deeper than the longest path
// the system takes, which a build without the path limit writes, is reached.
std::uint64_t bytesBelow(int folder, bool remove) {
  DIR* entries = fdopendir(folder);
  if (entries == nullptr) {
    close(folder);
    return 0;
  }
  std::uint64_t total = 0;
  while (const dirent* item = readdir(entries)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    struct stat status {};
    if (fstatat(folder, item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      const int below = openat(folder, item->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (below >= 0) total += bytesBelow(below, remove);
      if (remove) unlinkat(folder, item->d_name, AT_REMOVEDIR);
      continue;
    }
    if (S_ISREG(status.st_mode)) total += static_cast<std::uint64_t>(status.st_size);
    if (remove) unlinkat(folder, item->d_name, 0);
  }
  closedir(entries);
  return total;
}

std::uint64_t bytesBelow(const fs::path& folder, bool remove = false) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  return fd < 0 ? 0 : bytesBelow(fd, remove);
}

// Runs `args` in an empty `out`, its standard output into `stdoutPath`,
// stopped after `limit` seconds, no file past kMaxOutput.
Outcome runOnce(const std::vector<std::string>& args, const fs::path& out,
                const fs::path& stdoutPath, const fs::path& stderrPath, double limit,
                bool carriesFiles) {
  bytesBelow(out, true);  // emptied, however deep the last run wrote
  fs::create_directories(out);
  std::vector<char*> argv;
  for (const std::string& word : args) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || chdir(out.c_str()) != 0) _exit(125);
    const int messages = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (messages >= 0) dup2(messages, 2);
    const rlimit most{kMaxOutput, kMaxOutput};
    setrlimit(RLIMIT_FSIZE, &most);
    signal(SIGXFSZ, SIG_IGN);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.stopped = true;
      break;
    }
    usleep(2000);
  }
  outcome.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::uint64_t standardOutput = fs::file_size(stdoutPath);
  outcome.written = bytesBelow(out) + (carriesFiles ? standardOutput : 0);
  outcome.standardOutput = standardOutput;
  outcome.standardError = fs::file_size(stderrPath);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (std::FILE* messages = std::fopen(stderrPath.c_str(), "r")) {
    char line[120] = "";
    if (std::fgets(line, sizeof line, messages) != nullptr) outcome.firstMessage = line;
    std::fclose(messages);
    if (!outcome.firstMessage.empty() && outcome.firstMessage.back() == '\n')
      outcome.firstMessage.pop_back();
  }
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = BENCH_DEFAULT_DIR;
  double limit = 10;
  std::vector<char*> rest{argv[0]};
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--limit") == 0 && k + 1 < argc) {
      limit = std::atof(argv[++k]);
    } else {
      rest.push_back(argv[k]);
    }
  }
  int rounds = 1;  // one run each: the figures are worst cases, not medians
  if (!bench::parseArguments(static_cast<int>(rest.size()), rest.data(), &rounds, &dir)) return 2;
  const char* exe = std::getenv("D88UNPACK_EXE");
  const std::string tool = exe != nullptr && *exe != '\0' ? exe : D88UNPACK_EXE;
  dir /= "hostile";
  fs::create_directories(dir);

  const std::vector<Input> inputs = {
      {"index flood", indexFlood()},
      {"re-walk", reWalk()},
      {"64 images, one run", sharedRun()},
      {"FAT chains, flooded", fatChains()},
      {"N88-BASIC chains, flooded", n88Chains()},
      {"Hu-BASIC chains, flooded", huChains()},
      {"hollow --raw", hollowRaw()},
      {"--sectors staircase", sectorStaircase()},
      {"N88-BASIC keyword programs", n88Keywords()},
      {"deep tree", deepTree(32)},
      {"deep tree within PATH_MAX", deepTree(15)},
  };
  const std::vector<std::vector<std::string>> optionSets = {
      {},
      {"-l"},
      {"-O"},
      {"-s"},
      {"--json", "-l"},
      {"-F", "fat"},
      {"-F", "n88basic"},
      {"-F", "hubasic"},
      {"-F", "auto"},
      {"-F", "auto", "-O"},
      {"--raw"},
      {"--raw", "-O"},
      {"--split"},
      {"--sectors"},
      {"--sectors", "--json"},
      {"--fdi"},
      {"--tracks"},
      {"-F", "auto", "--text"},
      {"-F", "auto", "--text", "-O"},
      {"-L"},
      {"-v"},
      {"--json"},
      {"-F", "auto", "-l"},
      {"-F", "auto", "-L"},
      {"-F", "auto", "-v"},
      {"-F", "auto", "--json"},
      {"-F", "auto", "--json", "-l"},
      {"--tracks", "--json"},
  };
  std::printf("%s, each run stopped after %.0f s and no file past %llu MiB\n\n", tool.c_str(),
              limit, static_cast<unsigned long long>(kMaxOutput >> 20));
  std::printf(
      "| input | bytes | options | wall | written | written / input | stdout / input | stderr / "
      "input "
      "| status | first message |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  struct Worst {
    double wall = 0, written = 0, listed = 0;  // listed: standard output and error but -O's files
    std::string wallBy, writtenBy, listedBy;
  };
  std::vector<Worst> worst(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Input& input = inputs[i];
    const fs::path image = dir / ("input" + std::to_string(i) + ".d88");
    bench::writeBytes(image, input.bytes.data(), input.bytes.size());
    const double size = static_cast<double>(input.bytes.size());
    for (const std::vector<std::string>& options : optionSets) {
      std::vector<std::string> args{tool};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(image.string());
      std::string shown;
      for (const std::string& word : options) shown += (shown.empty() ? "" : " ") + word;
      if (shown.empty()) shown = "(none)";
      const bool carriesFiles = std::find(options.begin(), options.end(), "-O") != options.end();
      const Outcome o =
          runOnce(args, dir / "out", dir / "stdout", dir / "stderr", limit, carriesFiles);
      std::string message = o.firstMessage;
      if (message.size() > 40) message = message.substr(0, 40) + "...";
      for (char& c : message) c = c == '|' || static_cast<unsigned char>(c) >= 0x80 ? '?' : c;
      std::printf("| %s | %zu | %s | %s%.3f s | %llu | %.2f | %.2f | %.2f | %d | %s |\n",
                  input.name, input.bytes.size(), shown.c_str(), o.stopped ? "> " : "", o.wall,
                  static_cast<unsigned long long>(o.written), static_cast<double>(o.written) / size,
                  static_cast<double>(o.standardOutput) / size,
                  static_cast<double>(o.standardError) / size, o.status, message.c_str());
      std::fflush(stdout);
      if (o.wall > worst[i].wall)
        worst[i].wall = o.wall, worst[i].wallBy = shown + (o.stopped ? " (stopped)" : "");
      if (o.written / size > worst[i].written)
        worst[i].written = o.written / size, worst[i].writtenBy = shown;
      const double listed =
          static_cast<double>((carriesFiles ? 0 : o.standardOutput) + o.standardError) / size;
      if (listed > worst[i].listed) worst[i].listed = listed, worst[i].listedBy = shown;
    }
  }
  std::printf(
      "\n| input | bytes | worst wall | by | worst written / input | by | worst listed / input | "
      "by |\n"
      "|---|---|---|---|---|---|---|---|\n");
  double wallOfAll = 0, writtenOfAll = 0, boundOfAll = 0;  // listed: its part of the bound
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::printf("| %s | %zu | %.3f s | %s | %.2f | %s | %.2f | %s |\n", inputs[i].name,
                inputs[i].bytes.size(), worst[i].wall, worst[i].wallBy.c_str(), worst[i].written,
                worst[i].writtenBy.empty() ? "-" : worst[i].writtenBy.c_str(), worst[i].listed,
                worst[i].listedBy.empty() ? "-" : worst[i].listedBy.c_str());
    wallOfAll = std::max(wallOfAll, worst[i].wall);
    writtenOfAll = std::max(writtenOfAll, worst[i].written);
    const double size = static_cast<double>(inputs[i].bytes.size());
    boundOfAll = std::max(boundOfAll, worst[i].listed * size / (32 * size + (1u << 20)));
  }
  std::printf(
      "\nworst of all: %.3f s (goal: 1 s), %.2f bytes written per byte read (goal: 2), listed and "
      "reported %.4f of 32 times the bytes read and 1 MiB (goal: 1, the message of the cut "
      "besides)\n",
      wallOfAll, writtenOfAll, boundOfAll);
  if (std::getenv("BENCH_KEEP") == nullptr) {
    bytesBelow(dir / "out", true);
    fs::remove_all(dir);
  }
  return 0;
}
