// d88pack end to end: blank FAT disks against mformat's, trees packed into
// every FAT media and container read back by d88unpack and by mtools, the
// directory entries mcopy writes for the same names, and changes to
// existing images that leave every other byte as it was.
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "mtools_volume.h"
#include "raw_disk.h"
#include "run_tool.h"
#include "scratch.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
using fixture::ScratchDir;
namespace fs = std::filesystem;

struct FatMedia {
  const char* name;
  const char* mformat;  // mformat's options for the same disk
  std::size_t bytes;
};

const FatMedia kMedias[] = {
    {"160", "-f 160", 163840},          {"180", "-f 180", 184320},
    {"320", "-f 320", 327680},          {"360", "-f 360", 368640},
    {"640", "-t 80 -h 2 -s 8", 655360}, {"720", "-f 720", 737280},
    {"1200", "-f 1200", 1228800},       {"1232", "-t 77 -h 2 -s 8 -S 3", 1261568},
    {"1440", "-f 1440", 1474560},
};

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void setTime(const fs::path& path, long long when) {
  const utimbuf times{static_cast<time_t>(when), static_cast<time_t>(when)};
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

long long timeOf(const fs::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return -1;
  return static_cast<long long>(status.st_mtime);
}

// A small tree: short and long names, one in code page 932, a folder with a
// folder in it, an empty file; every time even, as FAT keeps them.
void makeTree(const fs::path& root, bool small) {
  fs::create_directories(root / "GAMES" / "Save Files");
  fixture::writeFile(root / "README.TXT", fixture::pattern(small ? 700 : 3000, 1));
  fixture::writeFile(root / "long file name.text", fixture::pattern(small ? 1500 : 20000, 2));
  fixture::writeFile(root / "日本語.txt", fixture::pattern(40, 3));
  fixture::writeFile(root / "empty", Bytes());
  fixture::writeFile(root / "GAMES" / "game.com", fixture::pattern(small ? 2000 : 9000, 4));
  fixture::writeFile(root / "GAMES" / "Save Files" / "slot1.dat", fixture::pattern(600, 5));
  long long when = 1589000000;  // 2020-05-09
  for (const char* name : {"README.TXT", "long file name.text", "日本語.txt", "empty",
                           "GAMES/game.com", "GAMES/Save Files/slot1.dat"}) {
    setTime(root / name, when += 3600);
  }
  setTime(root / "GAMES" / "Save Files", 1590000000);
  setTime(root / "GAMES", 1591000000);
}

// Every file and folder below `root` by path (folders with a slash): its
// bytes, and its time (folders: their time too).
std::map<std::string, std::pair<Bytes, long long>> treeOf(const fs::path& root) {
  std::map<std::string, std::pair<Bytes, long long>> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      tree[path + "/"] = {Bytes(), timeOf(entry.path())};
    } else {
      tree[path] = {fixture::readFile(entry.path()), timeOf(entry.path())};
    }
  }
  return tree;
}

RunResult pack(const std::vector<std::string>& args, const fs::path& cwd) {
  return fixture::runPack(args, cwd, {"LC_ALL=C.UTF-8"});
}

RunResult unpack(const std::vector<std::string>& args, const fs::path& cwd) {
  fixture::RunSetup setup;
  setup.locale = "C.UTF-8";
  return fixture::runToolWith(setup, args, cwd);
}

// The bytes of two images that must be equal: all but mformat's own OEM
// name, serial number and boot code, and the label entry's time.
void expectSameBlank(const Bytes& ours, const Bytes& theirs, std::size_t rootStart) {
  ASSERT_EQ(ours.size(), theirs.size());
  std::vector<bool> masked(ours.size(), false);
  for (std::size_t k = 3; k < 11; ++k) masked[k] = true;               // OEM name
  for (std::size_t k = 0x27; k < 0x2B; ++k) masked[k] = true;          // serial number
  for (std::size_t k = 0x3E; k < 0x1FE; ++k) masked[k] = true;         // boot code
  for (std::size_t k = 13; k < 26; ++k) masked[rootStart + k] = true;  // the label's times
  std::size_t differing = 0, first = 0;
  for (std::size_t k = 0; k < ours.size(); ++k) {
    if (!masked[k] && ours[k] != theirs[k] && differing++ == 0) first = k;
  }
  EXPECT_EQ(differing, 0u) << "first at " << first;
}

std::size_t rootStartOf(const Bytes& image) {
  const std::size_t bps = image[11] | image[12] << 8;
  const std::size_t reserved = image[14] | image[15] << 8;
  const std::size_t perFat = image[22] | image[23] << 8;
  return (reserved + image[16] * perFat) * bps;
}

TEST(PackFat, BlankDisksAreMformats) {
  if (!fixture::haveMtools()) GTEST_SKIP() << "mtools is not installed";
  ScratchDir dir;
  for (const FatMedia& media : kMedias) {
    SCOPED_TRACE(media.name);
    for (const char* label : {"", "GAMES 1"}) {
      const fs::path ours = dir / "ours.img", theirs = dir / "theirs.img";
      fs::remove(ours);
      fs::remove(theirs);
      std::vector<std::string> args = {"-c", "-F", "fat", std::string("--media=") + media.name};
      if (*label != '\0') args.push_back(std::string("--label=") + label);
      args.push_back(ours.string());
      const RunResult made = pack(args, dir.path());
      ASSERT_EQ(made.status, 0) << made.err;
      const std::string labelOption = *label != '\0' ? std::string(" -v '") + label + "'" : "";
      ASSERT_TRUE(run("mformat -C " + std::string(media.mformat) + labelOption + " -i " +
                      quoted(theirs) + " :: >/dev/null 2>&1"));
      const Bytes a = fixture::readFile(ours), b = fixture::readFile(theirs);
      ASSERT_EQ(a.size(), media.bytes);
      expectSameBlank(a, b, rootStartOf(b));
      EXPECT_TRUE(run("fsck.fat -n " + quoted(ours) + " >/dev/null 2>&1"));
    }
  }
}

// Packed into every media and container, the tree comes back from d88unpack
// with its names, bytes and times; the headerless ones from mtools too, and
// they pass fsck.fat.
TEST(PackFat, TreesRoundTripInEveryMediaAndContainer) {
  const bool mtools = fixture::haveMtools();
  ScratchDir dir;
  const fs::path source = dir / "src";
  for (const FatMedia& media : kMedias) {
    const bool small = media.bytes < 300000;
    fs::remove_all(source);
    makeTree(source, small);
    const auto expected = treeOf(source);
    for (const char* extension : {"d88", "fdi", "img"}) {
      SCOPED_TRACE(std::string(media.name) + "." + extension);
      const fs::path image = dir / (std::string("disk.") + extension);
      fs::remove(image);
      std::vector<std::string> args = {"-c", "-F", "fat", std::string("--media=") + media.name,
                                       image.string()};
      for (const auto& entry : fs::directory_iterator(source))
        args.push_back(entry.path().string());
      const RunResult made = pack(args, dir.path());
      ASSERT_EQ(made.status, 0) << made.err;
      const fs::path out = dir / "out";
      fs::remove_all(out);
      const RunResult read = unpack({"-F", "auto", "-C", out.string(), image.string()}, dir.path());
      ASSERT_EQ(read.status, 0) << read.err;
      EXPECT_EQ(treeOf(out), expected);
      if (!mtools || std::string(extension) != "img") continue;
      EXPECT_TRUE(run("fsck.fat -n " + quoted(image) + " >/dev/null 2>&1"));
      const fs::path copied = dir / "mcopied";
      fs::remove_all(copied);
      fs::create_directories(copied);
      ASSERT_TRUE(run("LC_ALL=C.UTF-8 mcopy -s -m -n -i " + quoted(image) + " ::/* " +
                      quoted(copied) + " 2>/dev/null"));
      auto theirs = treeOf(copied);
      // mtools makes its own short names of code page 932: compare it by bytes alone.
      EXPECT_EQ(theirs.size(), expected.size());
      for (const auto& [path, file] : expected) {
        if (path.find("日本語") != std::string::npos) continue;
        EXPECT_EQ(theirs[path].first, file.first) << path;
        if (path.back() != '/') {
          EXPECT_EQ(theirs[path].second, file.second) << path;
        }
      }
    }
  }
}

// The same ASCII names give the directory entries mcopy gives them: short
// names, case bits, long-name slots and aliases, times, clusters and sizes.
TEST(PackFat, DirectoryEntriesAreMcopys) {
  if (!fixture::haveMtools()) GTEST_SKIP() << "mtools is not installed";
  ScratchDir dir;
  const fs::path source = dir / "src";
  fs::create_directories(source);
  const char* names[] = {"hello.txt",
                         "Hello.bin",
                         "UPPER.TXT",
                         "abcdefgh.tx",
                         "ABCDEFGHI",
                         "mixedCase",
                         "long file name.txt",
                         "longfilename.text",
                         "longfilename2.text",
                         "a.b.c",
                         "a b",
                         "x+y.txt",
                         ".hidden",
                         "a[1].txt",
                         "tilde~1.txt",
                         "abc.Txt",
                         "README"};
  std::vector<std::string> args = {"-c", "-F", "fat", (dir / "ours.img").string()};
  std::string files;
  long long when = 1600000000;
  int k = 0;
  for (const char* name : names) {
    fixture::writeFile(source / name, fixture::pattern(static_cast<std::size_t>(100 * ++k), 9));
    setTime(source / name, when += 86400 + 7);
    args.push_back((source / name).string());
    files += " " + quoted(source / name);
  }
  const RunResult made = pack(args, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const fs::path theirs = dir / "theirs.img";
  ASSERT_TRUE(run("mformat -C -f 1440 -i " + quoted(theirs) + " :: && mcopy -m -i " +
                  quoted(theirs) + files + " :: "));
  const Bytes a = fixture::readFile(dir / "ours.img"), b = fixture::readFile(theirs);
  const std::size_t root = rootStartOf(b);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t entry = 0; entry < 224; ++entry) {
    const std::size_t at = root + 32 * entry;
    EXPECT_EQ(Bytes(a.begin() + at, a.begin() + at + 32),
              Bytes(b.begin() + at, b.begin() + at + 32))
        << "entry " << entry;
  }
  // The FATs and the data area too.
  EXPECT_TRUE(std::equal(a.begin() + 512, a.begin() + root, b.begin() + 512));
  EXPECT_TRUE(std::equal(a.begin() + root + 224 * 32, a.end(), b.begin() + root + 224 * 32));
}

// A folder's tree as mcopy -s -m stores it: the same image but for
// mformat's OEM name, serial number and boot code. One entry a folder: mcopy
// takes a folder's entries in the order the system lists them, d88pack in
// the order of their names.
TEST(PackFat, TreesAreMcopySs) {
  if (!fixture::haveMtools()) GTEST_SKIP() << "mtools is not installed";
  ScratchDir dir;
  const fs::path tree = dir / "Tree";
  fs::create_directories(tree / "Sub Folder" / "deeper");
  fixture::writeFile(tree / "Sub Folder" / "deeper" / "Mixed Name.bin", fixture::pattern(20000, 3));
  setTime(tree / "Sub Folder" / "deeper" / "Mixed Name.bin", 1500007200);
  setTime(tree / "Sub Folder" / "deeper", 1500010800);
  setTime(tree / "Sub Folder", 1500014400);
  setTime(tree, 1500018000);
  const fs::path ours = dir / "ours.img", theirs = dir / "theirs.img";
  const RunResult made = pack({"-c", "-F", "fat", ours.string(), tree.string()}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_TRUE(run("mformat -C -f 1440 -i " + quoted(theirs) + " :: && mcopy -s -m -i " +
                  quoted(theirs) + " " + quoted(tree) + " ::"));
  expectSameBlank(fixture::readFile(ours), fixture::readFile(theirs), 0);
}

// Three disks in one D88 file; disk 2 changed: disks 1 and 3, and every byte
// of disk 2 but the sectors of the change, stay as they were.
TEST(PackFat, ChangesLeaveEveryOtherByte) {
  ScratchDir dir;
  const fs::path source = dir / "src";
  makeTree(source, true);
  Bytes joined;
  std::vector<std::size_t> starts;
  for (int disk = 0; disk < 3; ++disk) {
    const fs::path one = dir / "one.d88";
    fs::remove(one);
    const RunResult made = pack({"-c", "-F", "fat", "--media=720", one.string(),
                                 (source / "README.TXT").string(), (source / "GAMES").string()},
                                dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    const Bytes bytes = fixture::readFile(one);
    starts.push_back(joined.size());
    joined.insert(joined.end(), bytes.begin(), bytes.end());
  }
  const fs::path image = dir / "three.d88";
  fixture::writeFile(image, joined);
  fixture::writeFile(dir / "NEW.BIN", fixture::pattern(5000, 77));
  RunResult changed = pack({"-d", "2", image.string(), (dir / "NEW.BIN").string()}, dir.path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  Bytes after = fixture::readFile(image);
  ASSERT_EQ(after.size(), joined.size());
  const std::size_t diskBytes = starts[1];
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + diskBytes, joined.begin()));
  EXPECT_TRUE(
      std::equal(after.begin() + 2 * diskBytes, after.end(), joined.begin() + 2 * diskBytes));
  // On disk 2, only the FATs, the root directory and the file's five clusters.
  std::size_t differing = 0;
  for (std::size_t k = diskBytes; k < 2 * diskBytes; ++k) differing += after[k] != joined[k];
  EXPECT_GT(differing, 5000u);
  EXPECT_LT(differing, 5000u + 2 * 3 * 512 + 512);
  fs::remove_all(dir / "out");
  RunResult read =
      unpack({"-d", "2", "-F", "fat", "-C", (dir / "out").string(), image.string()}, dir.path());
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(fixture::readFile(dir / "out" / "NEW.BIN"), fixture::pattern(5000, 77));
  EXPECT_EQ(fixture::readFile(dir / "out" / "README.TXT"),
            fixture::readFile(source / "README.TXT"));

  // Replaced, then kept with -n, then deleted; the other files stay.
  fixture::writeFile(dir / "NEW.BIN", fixture::pattern(100, 78));
  changed = pack({"-d", "2", "-n", image.string(), (dir / "NEW.BIN").string()}, dir.path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(fixture::readFile(image), after);
  changed = pack({"-d", "2", image.string(), (dir / "NEW.BIN").string()}, dir.path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  changed =
      pack({"-d", "2", "--delete", image.string(), "GAMES/game.com", "README.TXT"}, dir.path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  fs::remove_all(dir / "out");
  read = unpack({"-d", "2", "-F", "fat", "-C", (dir / "out").string(), image.string()}, dir.path());
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(fixture::readFile(dir / "out" / "NEW.BIN"), fixture::pattern(100, 78));
  EXPECT_FALSE(fs::exists(dir / "out" / "README.TXT"));
  EXPECT_FALSE(fs::exists(dir / "out" / "GAMES" / "game.com"));
  EXPECT_EQ(fixture::readFile(dir / "out" / "GAMES" / "Save Files" / "slot1.dat"),
            fixture::readFile(source / "GAMES" / "Save Files" / "slot1.dat"));
  after = fixture::readFile(image);
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + diskBytes, joined.begin()));
  EXPECT_TRUE(
      std::equal(after.begin() + 2 * diskBytes, after.end(), joined.begin() + 2 * diskBytes));
}

// A change that spans more of the disk than d88pack's copy room (1 MiB) is
// written in several regions, each byte still where it was.
TEST(PackFat, ALargeChangeLeavesEveryOtherByte) {
  ScratchDir dir;
  const fs::path one = dir / "one.d88";
  const RunResult made = pack({"-c", "-F", "fat", one.string()}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  Bytes joined = fixture::readFile(one);
  const std::size_t diskBytes = joined.size();
  joined.insert(joined.end(), joined.begin(), joined.end());
  const fs::path image = dir / "two.d88";
  fixture::writeFile(image, joined);
  const Bytes large = fixture::pattern(1300 * 1024, 5);
  fixture::writeFile(dir / "LARGE.BIN", large);
  const RunResult changed = pack({image.string(), (dir / "LARGE.BIN").string()}, dir.path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  const Bytes after = fixture::readFile(image);
  ASSERT_EQ(after.size(), joined.size());
  EXPECT_TRUE(std::equal(after.begin() + diskBytes, after.end(), joined.begin() + diskBytes));
  // Of disk 1, the records' headers and the sectors the file does not reach are as they were.
  std::size_t differing = 0;
  for (std::size_t k = 0; k < diskBytes; ++k) differing += after[k] != joined[k];
  EXPECT_GE(differing, large.size() * 99 / 100);
  EXPECT_LT(differing, large.size() + 32 * 512);
  const RunResult read =
      unpack({"-F", "fat", "-C", (dir / "out").string(), image.string()}, dir.path());
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(fixture::readFile(dir / "out" / "LARGE.BIN"), large);
}

// The track records of a disk keep their order, IDs, density, deleted marks
// and status through a change, and a disk's extra records stay as they were.
TEST(PackFat, TrackRecordsKeepTheirMarks) {
  ScratchDir dir;
  const fs::path raw = dir / "plain.img";
  ASSERT_EQ(pack({"-c", "-F", "fat", "--media=720", raw.string()}, dir.path()).status, 0);
  fixture::Image disk =
      fixture::imageFromRaw(fixture::readFile(raw), fixture::Geometry{80, 2, 9, 2}, "MARKS");
  // A track far from the first files: its records reordered, one deleted,
  // one with an error status, one FM, and one more record of an odd ID.
  auto& records = disk.tracks[150].records;
  std::swap(records[0], records[8]);
  records[2].deleted = 0x10;
  records[3].status = 0xB0;
  records[4].density = 0x40;
  records.push_back(fixture::record(75, 0, 0xF5, 2, fixture::pattern(512, 8)));
  std::vector<fixture::Placement> placements;
  const Bytes before = fixture::build({disk}, &placements);
  const fs::path image = dir / "marks.d88";
  fixture::writeFile(image, before);
  fixture::writeFile(dir / "NEW.BIN", fixture::pattern(4000, 3));
  const RunResult changed = pack({image.string(), (dir / "NEW.BIN").string()}, dir.path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  const Bytes after = fixture::readFile(image);
  ASSERT_EQ(after.size(), before.size());
  // Every record header as it was; beyond the first tracks, every byte.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 0x2B0, before.begin()));
  for (const fixture::Placement& place : placements) {
    const std::size_t header = place.offset - 16;
    EXPECT_TRUE(
        std::equal(after.begin() + header, after.begin() + place.offset, before.begin() + header))
        << "track " << place.track << " R " << int{place.r};
    if (place.track >= 4) {
      EXPECT_TRUE(std::equal(after.begin() + place.offset,
                             after.begin() + place.offset + place.length,
                             before.begin() + place.offset));
    }
  }
  fs::remove_all(dir / "out");
  const RunResult read =
      unpack({"-F", "fat", "-C", (dir / "out").string(), image.string()}, dir.path());
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(fixture::readFile(dir / "out" / "NEW.BIN"), fixture::pattern(4000, 3));
}

// A change to an FDI or headerless image, as to a D88 one: the new files under
// the names given (a path's folders made), the others as they were, the file's
// length the same.
TEST(PackFat, ChangesInEveryContainer) {
  ScratchDir dir;
  fixture::writeFile(dir / "A.BIN", fixture::pattern(3000, 1));
  fixture::writeFile(dir / "B.BIN", fixture::pattern(7000, 2));
  for (const char* name : {"disk.d88", "disk.fdi", "disk.hdm", "disk.img"}) {
    SCOPED_TRACE(name);
    const fs::path image = dir / name;
    ASSERT_EQ(pack({"-c", "-F", "fat", "--media=1232", image.string(), (dir / "A.BIN").string()},
                   dir.path())
                  .status,
              0);
    const std::size_t size = fs::file_size(image);
    const RunResult changed =
        pack({image.string(), (dir / "B.BIN").string() + "=New Folder/Deeper/b.bin"}, dir.path());
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_EQ(fs::file_size(image), size);
    fs::remove_all(dir / "out");
    const RunResult read =
        unpack({"-F", "auto", "-C", (dir / "out").string(), image.string()}, dir.path());
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(fixture::readFile(dir / "out" / "A.BIN"), fixture::pattern(3000, 1));
    EXPECT_EQ(fixture::readFile(dir / "out" / "New Folder" / "Deeper" / "b.bin"),
              fixture::pattern(7000, 2));
  }
}

// --help and --version answer on standard output; a command line without
// IMAGE, or with an option d88pack does not know, is refused with the usage.
TEST(PackCommand, HelpVersionAndUsage) {
  ScratchDir dir;
  RunResult result = pack({"--help"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("Usage: d88pack [OPTION]... IMAGE [FILE]...\n", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("--media=MEDIA"), std::string::npos);
  result = pack({"--version"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("d88pack ", 0), 0u);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--bogus", "x.d88"}, {"-c", "x.d88"}, {"-F", "nonesuch"}}) {
    result = pack(args, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(result.err.empty());
    EXPECT_TRUE(result.out.empty());
  }
  EXPECT_FALSE(fs::exists(dir / "x.d88"));
}

// --text tokenizes a listing into the volume's dialect; a line that does not
// tokenize is FILE:LINE: reason, and nothing is made. Layouts without BASIC
// programs refuse it.
TEST(PackText, ListingsTokenizeOrNameTheirLine) {
  ScratchDir dir;
  const std::string good = "10 PRINT \"HELLO\"\n20 END\n";
  fixture::writeFile(dir / "good.txt", Bytes(good.begin(), good.end()));
  const std::string bad = "10 PRINT 1\n5 END\n";
  fixture::writeFile(dir / "bad.txt", Bytes(bad.begin(), bad.end()));
  RunResult result =
      pack({"-c", "-F", "fat", "--text", (dir / "f.d88").string(), (dir / "good.txt").string()},
           dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("--text: FAT keeps no BASIC programs"), std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(dir / "f.d88"));
  for (const char* layout : {"n88basic", "hubasic"}) {
    SCOPED_TRACE(layout);
    const fs::path image = dir / (std::string(layout) + ".d88");
    result = pack({"-c", "-F", layout, "--text", image.string(), (dir / "bad.txt").string()},
                  dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("bad.txt:2: line number out of order"), std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(image));
    result = pack(
        {"-c", "-F", layout, "--text", image.string(), (dir / "good.txt").string() + "=PROG.BAS"},
        dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    const fs::path out = dir / (std::string(layout) + "-out");
    const RunResult read =
        unpack({"-F", layout, "--text", "-C", out.string(), image.string()}, dir.path());
    ASSERT_EQ(read.status, 0) << read.err;
    bool listed = false;
    for (const auto& entry : fs::directory_iterator(out)) {
      const Bytes bytes = fixture::readFile(entry.path());
      listed = listed || std::string(bytes.begin(), bytes.end()) == good;
    }
    EXPECT_TRUE(listed);
  }
}

// A disk without a boot record (MS-DOS 1, MSX-DOS) is written in the standard
// layout of its media byte, as d88unpack reads it.
TEST(PackFat, DisksWithoutABootRecord) {
  ScratchDir dir;
  const fs::path image = dir / "msx.img";
  fixture::writeFile(dir / "A.BIN", fixture::pattern(3000, 1));
  ASSERT_EQ(
      pack({"-c", "-F", "fat", "--media=720", image.string(), (dir / "A.BIN").string()}, dir.path())
          .status,
      0);
  Bytes bytes = fixture::readFile(image);
  std::fill(bytes.begin(), bytes.begin() + 512, 0);  // no boot record: media byte 0xF9 alone
  fixture::writeFile(image, bytes);
  fixture::writeFile(dir / "B.BIN", fixture::pattern(9000, 2));
  const RunResult changed = pack({image.string(), (dir / "B.BIN").string()}, dir.path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  const Bytes after = fixture::readFile(image);
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 512, bytes.begin()));
  fs::remove_all(dir / "out");
  const RunResult read =
      unpack({"-F", "auto", "-C", (dir / "out").string(), image.string()}, dir.path());
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(fixture::readFile(dir / "out" / "A.BIN"), fixture::pattern(3000, 1));
  EXPECT_EQ(fixture::readFile(dir / "out" / "B.BIN"), fixture::pattern(9000, 2));
}

// Each refusal leaves the image as it was, with exit status 1 and its message.
TEST(PackFat, RefusalsLeaveTheImage) {
  ScratchDir dir;
  const fs::path image = dir / "small.img";
  fixture::writeFile(dir / "IN.BIN", fixture::pattern(10, 2));
  ASSERT_EQ(pack({"-c", "-F", "fat", "--media=160", image.string(),
                  (dir / "IN.BIN").string() + "=DIR/IN.BIN"},
                 dir.path())
                .status,
            0);
  fixture::writeFile(dir / "BIG.BIN", fixture::pattern(200000, 1));
  fixture::writeFile(dir / "OK.BIN", fixture::pattern(10, 1));
  const std::string longName(256, 'x');
  fixture::writeFile(dir / longName.substr(0, 200), Bytes());
  const Bytes before = fixture::readFile(image);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"no room",
       {image.string(), (dir / "OK.BIN").string(), (dir / "BIG.BIN").string()},
       "small.img: disk 1: no room for BIG.BIN (needs 200192 bytes, 158720 free)"},
      {"a name too long",
       {image.string(), (dir / "OK.BIN").string() + "=" + longName},
       "does not fit FAT names (255 characters)"},
      {"a character no name holds",
       {image.string(), (dir / "OK.BIN").string() + "=A*B"},
       "a character FAT names cannot store"},
      {"the image among the files", {image.string(), image.string()}, "is the image itself"},
      {"the image among the files of -c --force",
       {"-c", "--force", "-F", "fat", "--media=160", image.string(), image.string()},
       "is the image itself"},
      {"-c over an existing image", {"-c", "-F", "fat", image.string()}, "small.img: exists"},
      {"nothing to delete", {"--delete", image.string(), "NONE.TXT"}, "NONE.TXT: no such file"},
      {"a folder that holds files",
       {"--delete", image.string(), "DIR"},
       "small.img: disk 1: DIR: a folder that holds files"},
      {"an address FAT keeps not",
       {"--load=0x8000", image.string(), (dir / "OK.BIN").string()},
       "OK.BIN: FAT keeps no such kind or address here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = pack(c.args, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(fixture::readFile(image), before);
  }
  // No temporary file is left beside the image.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5);
}

// What IMAGE and a FILE folder may hold besides files: a name already taken
// by a link or a FIFO is "exists"; a FIFO in a folder is refused, never
// waited on; a folder path too long for the system is not cut to another.
TEST(PackCommand, LinksFifosAndLongPaths) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX links and FIFOs";
  ScratchDir dir;
  fixture::writeFile(dir / "OK.BIN", fixture::pattern(10, 1));
  fs::create_symlink("nowhere.img", dir / "dangling.img");
  ASSERT_EQ(mkfifo((dir / "fifo.img").c_str(), 0644), 0);
  fs::create_directories(dir / "tree");
  fixture::writeFile(dir / "tree" / "A.BIN", fixture::pattern(10, 2));
  ASSERT_EQ(mkfifo((dir / "tree" / "pipe").c_str(), 0644), 0);
  std::string deep;
  while (deep.size() < 4100) deep += "./";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"-c over a link that leads nowhere",
       {"-c", "-F", "fat", "dangling.img", "OK.BIN"},
       "dangling.img: exists"},
      {"-c over a FIFO", {"-c", "-F", "fat", "fifo.img", "OK.BIN"}, "fifo.img: exists"},
      {"a FIFO in a folder",
       {"-c", "-F", "fat", "--media=720", "new.img", "tree"},
       "tree/pipe: neither a file nor a folder"},
      {"a folder path too long",
       {"-c", "-F", "fat", "--media=720", deep + "new.img", "OK.BIN"},
       "cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = pack(c.args, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir / "new.img"));
  }
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.img"));
  EXPECT_FALSE(fs::exists(dir / "nowhere.img"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo.img"));
  // A FIFO named on the command line is read: the user chose it.
  const fs::path image = dir / "piped.img";
  const RunResult piped = fixture::runPack(
      {"-c", "-F", "fat", "--media=720", image.string(), "/dev/stdin=IN.BIN"}, dir.path());
  EXPECT_EQ(piped.status, 0) << piped.err;
}

// A folder emptied of its files is deleted, and the read-back finds it gone.
TEST(PackFat, AnEmptiedFolderIsDeleted) {
  ScratchDir dir;
  const fs::path image = dir / "disk.img";
  fixture::writeFile(dir / "IN.BIN", fixture::pattern(10, 2));
  ASSERT_EQ(pack({"-c", "-F", "fat", "--media=720", image.string(), "IN.BIN=DIR/IN.BIN", "IN.BIN"},
                 dir.path())
                .status,
            0);
  RunResult changed = pack({"--delete", image.string(), "DIR/IN.BIN"}, dir.path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  changed = pack({"--delete", image.string(), "DIR"}, dir.path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  const RunResult listed = unpack({"-F", "fat", "-l", image.string()}, dir.path());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.find("DIR"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("IN.BIN"), std::string::npos) << listed.out;
}

// A volume that d88unpack calls damaged, and a container that is not written.
TEST(PackFat, DamagedVolumesAndOtherContainersAreNotWritten) {
  ScratchDir dir;
  const fs::path image = dir / "disk.img";
  fixture::writeFile(dir / "A.BIN", fixture::pattern(3000, 1));
  ASSERT_EQ(
      pack({"-c", "-F", "fat", "--media=720", image.string(), (dir / "A.BIN").string()}, dir.path())
          .status,
      0);
  Bytes bytes = fixture::readFile(image);
  // The second FAT differs from the first: a copy outside the set.
  bytes[512 + 3 * 512 + 5] ^= 0xFF;
  fixture::writeFile(image, bytes);
  RunResult result =
      pack({"-F", "fat", image.string(), (dir / "A.BIN").string() + "=B.BIN"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("disk 1: damaged; not written"), std::string::npos) << result.err;
  EXPECT_EQ(fixture::readFile(image), bytes);
  // A chain that runs into a free cluster.
  bytes[512 + 3 * 512 + 5] ^= 0xFF;
  bytes[512 + 4] = 0;
  bytes[512 + 3 * 512 + 4] = 0;
  fixture::writeFile(image, bytes);
  result = pack({"-F", "fat", image.string(), (dir / "A.BIN").string() + "=B.BIN"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("disk 1: damaged; not written"), std::string::npos) << result.err;
  EXPECT_EQ(fixture::readFile(image), bytes);
  // Two files at one first cluster: freeing one's chain would free the other's.
  const fs::path shared = dir / "shared.img";
  fixture::writeFile(dir / "B.BIN", fixture::pattern(1000, 2));
  ASSERT_EQ(pack({"-c", "-F", "fat", "--media=720", shared.string(), (dir / "A.BIN").string(),
                  (dir / "B.BIN").string()},
                 dir.path())
                .status,
            0);
  Bytes disk = fixture::readFile(shared);
  const auto entryNamed = [&disk](const char* name) {
    for (std::size_t at = 7 * 512; at < 14 * 512; at += 32) {  // the root's 7 sectors
      if (std::memcmp(&disk[at], name, 11) == 0) return at;
    }
    return std::size_t{0};
  };
  const std::size_t a = entryNamed("A       BIN"), b = entryNamed("B       BIN");
  ASSERT_TRUE(a != 0 && b != 0);
  disk[b + 26] = disk[a + 26];
  disk[b + 27] = disk[a + 27];
  fixture::writeFile(shared, disk);
  for (const std::vector<std::string>& change :
       {std::vector<std::string>{"--delete", shared.string(), "B.BIN"},
        std::vector<std::string>{shared.string(), (dir / "A.BIN").string() + "=C.BIN"}}) {
    result = pack(change, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("disk 1: damaged; not written"), std::string::npos) << result.err;
    EXPECT_EQ(fixture::readFile(shared), disk);
  }

  Bytes nfd(0x120, 0);
  std::memcpy(nfd.data(), "T98FDDIMAGE.R0", 15);
  fixture::writeFile(dir / "disk.nfd", nfd);
  result = pack({dir.path().string() + "/disk.nfd", (dir / "A.BIN").string()}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("disk.nfd: NFD files are not written"), std::string::npos)
      << result.err;
  fixture::writeFile(dir / "notes.txt", Bytes(1000, 'x'));
  result = pack({(dir / "notes.txt").string(), (dir / "A.BIN").string()}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("notes.txt: not a disk image"), std::string::npos) << result.err;
  EXPECT_EQ(fixture::readFile(dir / "notes.txt"), Bytes(1000, 'x'));
}

}  // namespace
