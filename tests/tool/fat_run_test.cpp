// FAT volumes end to end: real volumes made by mtools in every geometry, each
// wrapped by the builder into a D88 image; d88unpack's files, folders and
// times must equal what mtools itself reads back. Then damaged and hostile
// volumes, and the options on FAT.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formatted_disk.h"
#include "mtools_volume.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::Geometry;
using fixture::MtoolsVolume;
using fixture::RunResult;
using fixture::ScratchDir;
namespace fs = std::filesystem;

struct Kind {
  const char* what;
  Geometry geometry;
};

const Kind kKinds[] = {
    {"PC-98 2HD, 77 x 2 x 8 x 1024", {77, 2, 8, 3}},
    {"720 KiB, 80 x 2 x 9 x 512", {80, 2, 9, 2}},
    {"1.44 MiB, 80 x 2 x 18 x 512", {80, 2, 18, 2}},
    {"MSX 360 KiB one side, cylinder C at track 2 x C", {80, 1, 9, 2, false}},
    {"MSX 360 KiB one side, cylinder C at track C", {80, 1, 9, 2, true}},
};

// Folders, files of many sizes, and a fragmented file (written after a
// deleted one, into its hole and beyond).
void fill(MtoolsVolume& volume, std::uint32_t seed) {
  volume.makeFolder("GAMES");
  volume.makeFolder("GAMES/SAVE");
  volume.makeFolder("DOCS");
  volume.makeFolder("EMPTY");
  const int sizes[] = {0, 1, 127, 511, 512, 513, 1023, 1024, 1025, 4097, 30000};
  int k = 0;
  for (int size : sizes) {
    const std::string folder = k % 3 == 0 ? "" : k % 3 == 1 ? "GAMES/" : "DOCS/";
    volume.write(
        folder + "F" + std::to_string(size) + ".BIN",
        fixture::pattern(static_cast<std::size_t>(size), seed + static_cast<std::uint32_t>(k)));
    ++k;
  }
  volume.write("GAMES/SAVE/A.DAT", fixture::pattern(3000, seed + 100));
  volume.write("GAMES/SAVE/B.DAT", fixture::pattern(9000, seed + 101));
  volume.write("GAMES/SAVE/C.DAT", fixture::pattern(3000, seed + 102));
  volume.remove("GAMES/SAVE/B.DAT");
  volume.write("GAMES/SAVE/FRAG.DAT", fixture::pattern(40000, seed + 103));
  volume.write("README.TXT", fixture::pattern(200, seed + 104));
}

// Every folder (with a trailing slash) and file below `folder`.
std::vector<std::string> treeOf(const fs::path& folder) {
  std::vector<std::string> paths;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    const std::string path = fs::relative(item.path(), folder).generic_string();
    paths.push_back(item.is_directory() ? path + "/" : path);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::time_t modified(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mtime : -1;
}

// The layout of a raw FAT12 image, read from its boot record, for patching it.
struct RawVolume {
  explicit RawVolume(Bytes bytes) : raw(std::move(bytes)) {
    bytesPerSector = raw[0x0B] | raw[0x0C] << 8;
    sectorsPerCluster = raw[0x0D];
    const int reserved = raw[0x0E] | raw[0x0F] << 8;
    fats = raw[0x10];
    sectorsPerFat = raw[0x16] | raw[0x17] << 8;
    const int rootEntries = raw[0x11] | raw[0x12] << 8;
    fatOffset = static_cast<std::size_t>(reserved * bytesPerSector);
    dataOffset = fatOffset +
                 static_cast<std::size_t>(fats * sectorsPerFat * bytesPerSector + rootEntries * 32);
  }
  // The offset of the directory entry named `name` (11 bytes as stored).
  std::size_t entry(const std::string& name) const {
    for (std::size_t at = fatOffset; at + 32 <= raw.size(); at += 32) {
      if (std::memcmp(raw.data() + at, name.data(), 11) == 0) return at;
    }
    ADD_FAILURE() << "no entry " << name;
    return 0;
  }
  int firstCluster(const std::string& name) const {
    const std::size_t at = entry(name);
    return raw[at + 0x1A] | raw[at + 0x1B] << 8;
  }
  void setFirstCluster(const std::string& name, int cluster) {
    const std::size_t at = entry(name);
    raw[at + 0x1A] = static_cast<std::uint8_t>(cluster);
    raw[at + 0x1B] = static_cast<std::uint8_t>(cluster >> 8);
  }
  int fatEntry(int cluster) const {
    const std::size_t at = fatOffset + static_cast<std::size_t>(cluster * 3 / 2);
    const int pair = raw[at] | raw[at + 1] << 8;
    return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
  }
  void setFatEntry(int cluster, int value) {  // in every copy of the FAT
    for (int copy = 0; copy < fats; ++copy) {
      const std::size_t at =
          fatOffset +
          static_cast<std::size_t>(copy * sectorsPerFat * bytesPerSector + cluster * 3 / 2);
      int pair = raw[at] | raw[at + 1] << 8;
      pair = cluster % 2 == 0 ? (pair & 0xF000) | value : (pair & 0x000F) | value << 4;
      raw[at] = static_cast<std::uint8_t>(pair);
      raw[at + 1] = static_cast<std::uint8_t>(pair >> 8);
    }
  }
  Bytes cluster(int number) const {
    const std::size_t size = static_cast<std::size_t>(sectorsPerCluster * bytesPerSector);
    const auto at = raw.begin() + static_cast<std::ptrdiff_t>(dataOffset + (number - 2) * size);
    return Bytes(at, at + static_cast<std::ptrdiff_t>(size));
  }

  Bytes raw;
  int bytesPerSector, sectorsPerCluster, fats, sectorsPerFat;
  std::size_t fatOffset, dataOffset;
};

// One volume of 720 KiB with a file of five clusters and folders, for patching.
struct SmallVolume {
  /// With `fullFolder`, GAMES/SUB holds enough files to fill more than its first cluster.
  explicit SmallVolume(bool fullFolder = false) : volume(dir / "small.raw", kKinds[1].geometry) {
    volume.makeFolder("GAMES");
    volume.makeFolder("GAMES/SUB");
    volume.makeFolder("GAMES/SUB/BACK");
    volume.write("A.BIN", fileA);
    volume.write("B.BIN", fixture::pattern(5000, 8));
    volume.write("GAMES/SUB/IN.TXT", fixture::pattern(10, 9));
    for (int k = 0; fullFolder && k < 40; ++k) {
      volume.write("GAMES/SUB/M" + std::to_string(k), Bytes(1, static_cast<std::uint8_t>(k)));
    }
  }
  RunResult run(const RawVolume& patched, std::vector<std::string> options = {"-F", "fat"},
                const std::vector<std::string>& names = {}) {
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    fixture::writeFile(dir / "small.d88",
                       fixture::build({fixture::imageFromRaw(patched.raw, kKinds[1].geometry)}));
    options.push_back((dir / "small.d88").string());
    options.insert(options.end(), names.begin(), names.end());
    return fixture::runTool(options, dir / "out");
  }
  ScratchDir dir;
  Bytes fileA = fixture::pattern(5000, 7);
  MtoolsVolume volume;
};

class FatRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  }
};

TEST_F(FatRun, EveryGeometryMatchesWhatMtoolsReadsBack) {
  ScratchDir dir;
  std::vector<fixture::Image> images;
  std::vector<std::vector<std::string>> trees;
  std::uint32_t seed = 1;
  for (const Kind& kind : kKinds) {
    const fs::path raw = dir / ("disk" + std::to_string(images.size() + 1) + ".raw");
    MtoolsVolume volume(raw, kind.geometry);
    fill(volume, seed += 1000);
    ASSERT_TRUE(volume.ok()) << kind.what;
    const fs::path expected = dir / "expected" / ("0" + std::to_string(images.size() + 1));
    ASSERT_TRUE(volume.copyOut(expected)) << kind.what;
    trees.push_back(sorted(volume.tree()));
    images.push_back(volume.image("FAT" + std::to_string(images.size() + 1)));
  }
  const Bytes bytes = fixture::build(images);
  fixture::writeFile(dir / "fat.d88", bytes);
  for (const char* layout : {"--layout=fat", "-Fauto"}) {
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    const RunResult result =
        fixture::runTool({layout, "-s", (dir / "fat.d88").string()}, dir / "out");
    EXPECT_EQ(result.status, 0) << layout << result.err;
    EXPECT_EQ(result.err, "") << layout;
    for (std::size_t d = 0; d < images.size(); ++d) {
      SCOPED_TRACE(kKinds[d].what);
      const std::string number = "0" + std::to_string(d + 1);
      const fs::path ours = dir / "out" / number;
      const fs::path theirs = dir / "expected" / number;
      ASSERT_TRUE(fs::is_directory(ours));
      EXPECT_EQ(treeOf(ours), trees[d]);
      EXPECT_EQ(treeOf(ours), treeOf(theirs));
      for (const auto& [path, data] : fixture::filesIn(theirs)) {
        EXPECT_EQ(fixture::readFile(ours / path), data) << path;
        EXPECT_EQ(modified(ours / path), modified(theirs / path)) << path;
      }
    }
    EXPECT_EQ(fixture::readFile(dir / "fat.d88"), bytes);
  }
}

// A chain that breaks off ends its file there: what it delivered is kept,
// nothing is added, and the file is reported as damaged.
TEST_F(FatRun, BrokenChainsEndTheirFile) {
  SmallVolume small;
  ASSERT_TRUE(small.volume.ok());
  const RawVolume pristine(small.volume.bytes());
  const int first = pristine.firstCluster("A       BIN");
  const int second = pristine.fatEntry(first);
  const struct {
    const char* what;
    int value;  // the FAT entry of the file's second cluster
  } cases[] = {{"loop back to the first cluster", first},
               {"loop onto itself", second},
               {"free cluster", 0x000},
               {"reserved cluster", 0xFF0},
               {"bad cluster", 0xFF7},
               {"out of range", 0xFEF},
               {"end of chain before the size", 0xFFF}};
  // What the chain delivered, and nothing more.
  Bytes expected = pristine.cluster(first);
  const Bytes secondBytes = pristine.cluster(second);
  expected.insert(expected.end(), secondBytes.begin(), secondBytes.end());
  for (const auto& c : cases) {
    RawVolume patched = pristine;
    patched.setFatEntry(second, c.value);
    const RunResult result = small.run(patched);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.err, "A.BIN: damaged\n") << c.what;
    EXPECT_EQ(fixture::readFile(small.dir / "out" / "A.BIN"), expected) << c.what;
    EXPECT_EQ(fixture::readFile(small.dir / "out" / "B.BIN"), fixture::pattern(5000, 8)) << c.what;
  }
  // A file whose first cluster is none holds nothing.
  RawVolume patched = pristine;
  patched.setFirstCluster("A       BIN", 0);
  const RunResult result = small.run(patched);
  EXPECT_EQ(result.err, "A.BIN: damaged\n");
  EXPECT_TRUE(fs::exists(small.dir / "out" / "A.BIN"));
  EXPECT_EQ(fixture::readFile(small.dir / "out" / "A.BIN"), Bytes{});
}

// A sector the image lacks, here inside a cluster, is zeros in its file, and
// a short one keeps the bytes it has; the sectors after them are still read.
TEST_F(FatRun, MissingAndShortSectorsAreZerosInTheirFile) {
  SmallVolume small;
  ASSERT_TRUE(small.volume.ok());
  const RawVolume raw(small.volume.bytes());
  const int perTrack = kKinds[1].geometry.sectors;
  const int first = static_cast<int>(raw.dataOffset) / raw.bytesPerSector +
                    (raw.firstCluster("A       BIN") - 2) * raw.sectorsPerCluster;
  fixture::Image image = fixture::imageFromRaw(raw.raw, kKinds[1].geometry);
  const auto recordOf = [&](int sector) {
    auto& records = image.tracks[sector / perTrack].records;
    return std::find_if(records.begin(), records.end(),
                        [&](const fixture::Record& r) { return r.r == sector % perTrack + 1; });
  };
  const int missing = first + 1, shortened = first + 4;
  image.tracks[missing / perTrack].records.erase(recordOf(missing));
  recordOf(shortened)->data.resize(100);
  fixture::writeFile(small.dir / "small.d88", fixture::build({image}));
  fs::remove_all(small.dir / "out");
  fs::create_directory(small.dir / "out");
  const RunResult result =
      fixture::runTool({"-F", "fat", (small.dir / "small.d88").string()}, small.dir / "out");
  Bytes expected = small.fileA;
  std::fill_n(expected.begin() + 512, 512, 0);
  std::fill_n(expected.begin() + 4 * 512 + 100, 412, 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "A.BIN: damaged\n");
  EXPECT_EQ(fixture::readFile(small.dir / "out" / "A.BIN"), expected);
  EXPECT_EQ(fixture::readFile(small.dir / "out" / "B.BIN"), fixture::pattern(5000, 8));
}

TEST_F(FatRun, SharedClustersAndLoopingFolders) {
  SmallVolume small;
  ASSERT_TRUE(small.volume.ok());
  const RawVolume pristine(small.volume.bytes());
  {  // two files that share their clusters are both written
    RawVolume patched = pristine;
    patched.setFirstCluster("B       BIN", pristine.firstCluster("A       BIN"));
    const RunResult result = small.run(patched);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fixture::readFile(small.dir / "out" / "A.BIN"), small.fileA);
    EXPECT_EQ(fixture::readFile(small.dir / "out" / "B.BIN"), small.fileA);
  }
  {  // a folder that holds its ancestor is not entered again
    RawVolume patched = pristine;
    patched.setFirstCluster("BACK       ", pristine.firstCluster("GAMES      "));
    const RunResult result = small.run(patched);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "GAMES/SUB/BACK/: damaged\n");
    EXPECT_EQ(
        treeOf(small.dir / "out"),
        (std::vector<std::string>{"A.BIN", "B.BIN", "GAMES/", "GAMES/SUB/", "GAMES/SUB/IN.TXT"}));
  }
}

TEST_F(FatRun, AFolderWhoseChainLoopsEndsThere) {
  SmallVolume small(/*fullFolder=*/true);
  ASSERT_TRUE(small.volume.ok());
  RawVolume patched(small.volume.bytes());
  const int sub = patched.firstCluster("SUB        ");
  patched.setFatEntry(sub, sub);  // its first cluster, 32 entries, then itself again
  const RunResult result = small.run(patched);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "GAMES/SUB/: damaged\n");
  EXPECT_EQ(fixture::readFile(small.dir / "out" / "GAMES" / "SUB" / "IN.TXT"),
            fixture::pattern(10, 9));
  // Its first 32 entries: ".", "..", BACK, IN.TXT and the first 28 files.
  EXPECT_EQ(fixture::filesIn(small.dir / "out" / "GAMES" / "SUB").size(), 29u);
}

TEST_F(FatRun, FoldersNestAtMost32Deep) {
  ScratchDir dir;
  MtoolsVolume volume(dir / "deep.raw", kKinds[1].geometry);
  std::string path;
  for (int depth = 1; depth <= 34; ++depth) {
    path += (depth > 1 ? "/" : "") + std::string("D");
    volume.makeFolder(path);
  }
  volume.write(path + "/END.TXT", Bytes(3, 0x33));
  ASSERT_TRUE(volume.ok());
  fixture::writeFile(dir / "deep.d88", fixture::build({volume.image()}));
  fs::create_directory(dir / "out");
  const RunResult result =
      fixture::runTool({"-F", "fat", "-l", (dir / "deep.d88").string()}, dir / "out");
  EXPECT_EQ(result.status, 1);
  std::string folder32;
  for (int depth = 1; depth <= 33; ++depth) folder32 += "D/";
  // Folders 1 to 32 are walked; the 33rd is listed and not entered.
  EXPECT_EQ(result.err, folder32 + ": damaged\n");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 33);
}

TEST_F(FatRun, LayoutsImageByImage) {
  ScratchDir dir;
  MtoolsVolume volume(dir / "v.raw", kKinds[1].geometry);
  volume.write("DOS.TXT", fixture::pattern(700, 1));
  ASSERT_TRUE(volume.ok());
  fixture::FormattedDisk flat(2);
  flat.addFile("FLAT", "TXT", fixture::pattern(300, 2));
  // The same volume without a boot record: its FAT's media byte gives the geometry.
  RawVolume bare(volume.bytes());
  bare.raw[0] = bare.raw[1] = bare.raw[2] = 0;
  const Bytes bytes = fixture::build(
      {flat.image(), volume.image(), fixture::imageFromRaw(bare.raw, kKinds[1].geometry)});
  fixture::writeFile(dir / "mixed.d88", bytes);
  fs::create_directory(dir / "out");
  const auto layoutsOf = [](const std::string& out) {
    std::string layouts;
    for (std::size_t at = 0; (at = out.find("LAYOUT:", at)) != std::string::npos; at += 7) {
      layouts += out.substr(at + 7, out.find(' ', at) - at - 7) + " ";
    }
    return layouts;
  };
  const RunResult fat =
      fixture::runTool({"-F", "fat", "-v", "-s", (dir / "mixed.d88").string()}, dir / "out");
  EXPECT_EQ(fat.status, 1);
  EXPECT_EQ(fat.err, "disk 1: no FAT volume\n");
  EXPECT_EQ(layoutsOf(fat.out), "none fat fat ");
  EXPECT_EQ(fixture::filesIn(dir / "out"),
            (std::map<std::string, Bytes>{{"02/DOS.TXT", fixture::pattern(700, 1)},
                                          {"03/DOS.TXT", fixture::pattern(700, 1)}}));
  fs::remove_all(dir / "out");
  fs::create_directory(dir / "out");
  const RunResult automatic =
      fixture::runTool({"--layout", "auto", "-v", "-l", (dir / "mixed.d88").string()}, dir / "out");
  // The volume with no boot record is read as -F fat reads it.
  EXPECT_EQ(layoutsOf(automatic.out), "flat fat fat ");
  EXPECT_EQ(automatic.status, 0);
  EXPECT_NE(automatic.out.find(fixture::listingLine("FLAT.TXT", 1, 6, 300)), std::string::npos);
  EXPECT_NE(automatic.out.find(fixture::listingLine("DOS.TXT", 1, 6, 700).substr(0, 14)),
            std::string::npos);
  const RunResult wrong =
      fixture::runTool({"-F", "fit", (dir / "mixed.d88").string()}, dir / "out");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err,
            "d88unpack: unknown layout: fit (layouts: flat, fat, n88basic, hubasic, fbasic, auto)\n"
            "Try 'd88unpack --help'.\n");
  EXPECT_EQ(fixture::readFile(dir / "mixed.d88"), bytes);
}

TEST_F(FatRun, OptionsWorkOnFat) {
  SmallVolume small;
  ASSERT_TRUE(small.volume.ok());
  const RawVolume raw(small.volume.bytes());
  {  // -l lists folders with a slash and writes nothing
    const RunResult result = small.run(raw, {"-F", "fat", "-l"});
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> names;
    for (std::size_t at = 0, end; (end = result.out.find('\n', at)) != std::string::npos;
         at = end + 1) {
      names.push_back(result.out.substr(at, result.out.find(' ', at) - at));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"GAMES/", "GAMES/SUB/", "GAMES/SUB/BACK/",
                                               "GAMES/SUB/IN.TXT", "A.BIN", "B.BIN"}));
    EXPECT_TRUE(fs::is_empty(small.dir / "out"));
  }
  {  // NAMEs match the path; the folders of what they select are made
    const RunResult result = small.run(raw, {"-F", "fat"}, {"games/*.txt"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(treeOf(small.dir / "out"),
              (std::vector<std::string>{"GAMES/", "GAMES/SUB/", "GAMES/SUB/IN.TXT"}));
  }
  {  // -O writes the selected files' bytes; -C with -s and -n
    const RunResult result = small.run(raw, {"-F", "fat", "-O"}, {"?.BIN"});
    EXPECT_EQ(result.status, 0);
    Bytes both = small.fileA;
    const Bytes b = fixture::pattern(5000, 8);
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_TRUE(result.out == std::string(both.begin(), both.end()));
    fs::create_directories(small.dir / "out" / "d" / "01");
    fixture::writeFile(small.dir / "out" / "d" / "01" / "A.BIN", Bytes(1, 1));
    const RunResult kept =
        fixture::runTool({"-F", "fat", "-n", "-s", "-C", "d", (small.dir / "small.d88").string()},
                         small.dir / "out");
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(fixture::readFile(small.dir / "out" / "d" / "01" / "A.BIN"), Bytes(1, 1));
    EXPECT_EQ(fixture::readFile(small.dir / "out" / "d" / "01" / "GAMES" / "SUB" / "IN.TXT"),
              fixture::pattern(10, 9));
  }
}

TEST_F(FatRun, JsonAndDiskSelectionOnFat) {
  SmallVolume small;
  ASSERT_TRUE(small.volume.ok());
  const Bytes raw = small.volume.bytes();
  const fixture::Image image = fixture::imageFromRaw(raw, kKinds[1].geometry, "DOS");
  fixture::writeFile(small.dir / "two.d88", fixture::build({image, image}));
  fs::create_directory(small.dir / "out");
  const RunResult result =
      fixture::runTool({"-F", "fat", "--json", "-d", "2", "-l", (small.dir / "two.d88").string()},
                       small.dir / "out");
  EXPECT_EQ(result.status, 0);
  // One line for disk 2, then its entries in the order of the walk.
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')).find("{\"disk\": 2, "), 0u);
  // Then what -L names besides: the geometry, and the label, which mformat gave none.
  EXPECT_NE(result.out.find("\"layout\": \"fat\", \"container\": \"d88\", "
                            "\"geometry\": \"80x2x9x512\", \"label\": null}\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("{\"disk\": 2, \"entry\": 1, \"name\": \"GAMES/\", "
                            "\"nameBytes\": \"47414d4553202020202020\", \"attributes\": 16"),
            std::string::npos);
  EXPECT_NE(result.out.find("\"name\": \"GAMES/SUB/IN.TXT\""), std::string::npos);
  EXPECT_NE(result.out.find("\"size\": 10, \"type\": \"file\", \"damaged\": false, "
                            "\"result\": \"listed\", \"modified\": \""),
            std::string::npos);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1 + 6);
  EXPECT_TRUE(fs::is_empty(small.dir / "out"));
}

// Shift-JIS names on a FAT volume: as stored by default, decoded with -u; a
// first byte 0x05 stands for the lead byte 0xE5.
TEST_F(FatRun, JapaneseNames) {
  SmallVolume small;
  small.volume.write("GAMES/JP1.TXT", fixture::pattern(20, 1));
  small.volume.write("JP2.DAT", fixture::pattern(30, 2));
  ASSERT_TRUE(small.volume.ok());
  RawVolume raw(small.volume.bytes());
  const std::string kana = "\xB9\xDE\xB0\xD1    TXT";  // ｹﾞｰﾑ.TXT
  const std::string e5 = "\x05\x44\x8A\xBF    DAT";    // 薀漢.DAT, first byte 0xE5 stored as 0x05
  std::memcpy(raw.raw.data() + raw.entry("JP1     TXT"), kana.data(), 11);
  std::memcpy(raw.raw.data() + raw.entry("JP2     DAT"), e5.data(), 11);
  const RunResult plain = small.run(raw);
  EXPECT_EQ(plain.status, 0);
  if (!fixture::toolIsWindows()) {  // which takes such bytes in its code page
    EXPECT_EQ(fixture::readFile(small.dir / "out" / "GAMES" / "\xB9\xDE\xB0\xD1.TXT"),
              fixture::pattern(20, 1));
    EXPECT_EQ(fixture::readFile(small.dir / "out" / "\xE5\x44\x8A\xBF.DAT"),
              fixture::pattern(30, 2));
  }
  const RunResult decoded = small.run(raw, {"-F", "fat", "-u"});
  EXPECT_EQ(decoded.status, 0);
  EXPECT_NE(decoded.out.find("GAMES/ｹﾞｰﾑ.TXT  TRACK"), std::string::npos);
  EXPECT_NE(decoded.out.find("薀漢.DAT      TRACK"), std::string::npos);
  EXPECT_EQ(fixture::readFile(small.dir / "out" / "GAMES" / "ｹﾞｰﾑ.TXT"), fixture::pattern(20, 1));
  EXPECT_EQ(fixture::readFile(small.dir / "out" / "薀漢.DAT"), fixture::pattern(30, 2));
  // --json gives the name bytes as stored: 0x05, not the 0xE5 it stands for.
  const RunResult json = small.run(raw, {"-F", "fat", "--json", "-l"}, {"*.DAT"});
  EXPECT_NE(json.out.find("\"nameBytes\": \"05448abf20202020444154\""), std::string::npos)
      << json.out;
}

// A size beyond the chain, or chains shared by many entries, cannot multiply
// the volume: a file holds what its chain delivered, and the files of one
// image never total more than twice its size.
TEST_F(FatRun, SizesAndSharedChainsCannotMultiplyTheVolume) {
  {
    SmallVolume small;
    ASSERT_TRUE(small.volume.ok());
    RawVolume patched(small.volume.bytes());
    const std::size_t a = patched.entry("A       BIN");
    for (int k = 0; k < 4; ++k) patched.raw[a + 0x1C + static_cast<std::size_t>(k)] = 0xFF;
    const RunResult result = small.run(patched);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "A.BIN: damaged\n");
    // Its whole clusters, the last of them to its end.
    const std::size_t clusterBytes =
        static_cast<std::size_t>(patched.sectorsPerCluster * patched.bytesPerSector);
    Bytes expected = small.fileA;
    expected.resize((small.fileA.size() + clusterBytes - 1) / clusterBytes * clusterBytes);
    for (std::size_t at = small.fileA.size(); at < expected.size(); ++at) {
      expected[at] = patched.raw[patched.dataOffset +
                                 (patched.firstCluster("A       BIN") - 2) * clusterBytes + at];
    }
    EXPECT_EQ(fixture::readFile(small.dir / "out" / "A.BIN"), expected);
  }
  {
    ScratchDir dir;
    MtoolsVolume volume(dir / "big.raw", kKinds[1].geometry);
    volume.write("BIG.BIN", fixture::pattern(600 * 1024, 3));
    for (int k = 0; k < 6; ++k) volume.write("S" + std::to_string(k) + ".BIN", Bytes(1, 0));
    ASSERT_TRUE(volume.ok());
    RawVolume patched(volume.bytes());
    const std::size_t big = patched.entry("BIG     BIN");
    for (int k = 0; k < 6; ++k) {
      const std::size_t at = patched.entry("S" + std::to_string(k) + "      BIN");
      std::memcpy(patched.raw.data() + at + 0x1A, patched.raw.data() + big + 0x1A,
                  6);  // cluster, size
    }
    fixture::writeFile(dir / "big.d88",
                       fixture::build({fixture::imageFromRaw(patched.raw, kKinds[1].geometry)}));
    fs::create_directory(dir / "out");
    const RunResult result =
        fixture::runTool({"-F", "fat", (dir / "big.d88").string()}, dir / "out");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "disk 1: damaged\n");
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 7);  // every entry listed
    std::size_t total = 0;
    for (const auto& [name, bytes] : fixture::filesIn(dir / "out")) total += bytes.size();
    EXPECT_EQ(total, 2u * 600 * 1024);  // BIG and S0; twice 720 KiB holds no third
  }
}

}  // namespace

// The files and folders of a volume with long names, as mcopy -s -m writes
// them: names, bytes, and the times of files and folders alike.
void expectSameAsMtools(const fs::path& ours, const fs::path& theirs) {
  EXPECT_EQ(treeOf(ours), treeOf(theirs));
  for (const auto& item : fs::recursive_directory_iterator(theirs)) {
    const fs::path path = fs::relative(item.path(), theirs);
    if (!item.is_directory()) {
      EXPECT_EQ(fixture::readFile(ours / path), fixture::readFile(item.path())) << path;
    }
    EXPECT_EQ(modified(ours / path), modified(item.path())) << path;
  }
}

// Where the slots of the long name of the entry stored as `alias` lie: the
// entry's offset less 32 for the slot of ordinal 1, less 64 for ordinal 2.
std::size_t slotBefore(const RawVolume& raw, const std::string& alias, int ordinal) {
  return raw.entry(alias) - 32 * static_cast<std::size_t>(ordinal);
}

TEST_F(FatRun, LongNamesMatchWhatMtoolsReadsBack) {
  const std::string longest = std::string(251, 'n') + ".txt";  // 255 characters
  const char* const kFiles[] = {
      "a",                           // 1: a short name in lower case, by its case bits
      "lower.txt",                   // the same for the base name and extension
      "Twelve chars",                // 12
      "Thirteen char",               // 13: one slot, no terminator
      "Twenty-six characters long",  // 26: two whole slots
      "Caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu.txt",
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83"
      "\xAB.txt",  // 日本語のファイル.txt
      "name with  two spaces.dat",
      "MiXed.Txt",
      "Long Folder Name/UPPER.TXT",
      "Long Folder Name/Inner Folder With A Long Name/file in a deep folder.bin",
      "Long Folder Name/Inner Folder With A Long Name/Deleted slot name.txt",
      "Bad checksum name.txt",
      "Orphaned slot name.txt",
  };
  for (const Kind& kind : {kKinds[0], kKinds[1], kKinds[2]}) {
    SCOPED_TRACE(kind.what);
    ScratchDir dir;
    MtoolsVolume volume(dir / "long.raw", kind.geometry);
    long long clock = 700000000;  // 1992: every entry is dated apart from the run
    volume.setClock(clock);
    volume.makeFolder("Long Folder Name");
    volume.setClock(clock += 86400 + 3601);
    volume.makeFolder("Long Folder Name/Inner Folder With A Long Name");
    volume.setClock(clock += 7 * 86400 + 62);
    volume.makeFolder("EMPTY");
    std::uint32_t seed = 10;
    for (const std::string name : kFiles) {
      volume.setClock(clock += 86400 + 122);
      volume.write(name, fixture::pattern(100 + seed * 37, seed));
      ++seed;
    }
    volume.write(longest, fixture::pattern(3000, 99));
    ASSERT_TRUE(volume.ok());
    // The three sequences that no system that wrote them would read.
    RawVolume raw(volume.bytes());
    raw.raw[slotBefore(raw, "DELETE~1TXT", 1)] = 0xE5;        // a deleted slot
    raw.raw[slotBefore(raw, "BADCHE~1TXT", 1) + 13] ^= 0x01;  // a checksum that differs
    raw.raw[slotBefore(raw, "ORPHAN~1TXT", 2)] &= 0x3F;       // no slot starts the name
    fixture::writeFile(dir / "patched.raw", raw.raw);
    ASSERT_TRUE(fixture::mtoolsCopyOut(dir / "patched.raw", dir / "expected"));
    // mtools itself falls back on the short names.
    EXPECT_TRUE(fs::exists(dir / "expected" / "Long Folder Name" / "Inner Folder With A Long Name" /
                           "deleted~1.txt") ||
                fs::exists(dir / "expected" / "Long Folder Name" / "Inner Folder With A Long Name" /
                           "DELETE~1.TXT"));
    const Bytes image = fixture::build({fixture::imageFromRaw(raw.raw, kind.geometry)});
    fixture::writeFile(dir / "long.d88", image);
    for (const char* layout : {"fat", "auto"}) {
      SCOPED_TRACE(layout);
      fs::remove_all(dir / "out");
      fs::create_directory(dir / "out");
      const RunResult result =
          fixture::runTool({"-F", layout, (dir / "long.d88").string()}, dir / "out");
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      expectSameAsMtools(dir / "out", dir / "expected");
    }
    // Under -s the disk's folder holds the same; it and -C's folder, which
    // no entry dates, keep the times the run gave them.
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    const std::time_t before = std::time(nullptr);
    const RunResult perDisk = fixture::runTool(
        {"-F", "auto", "-s", "-C", "dest", (dir / "long.d88").string()}, dir / "out");
    EXPECT_EQ(perDisk.status, 0) << perDisk.err;
    expectSameAsMtools(dir / "out" / "dest" / "01", dir / "expected");
    EXPECT_GE(modified(dir / "out" / "dest"), before - 1);
    EXPECT_GE(modified(dir / "out" / "dest" / "01"), before - 1);
    EXPECT_EQ(fixture::readFile(dir / "long.d88"), image);
  }
}

// -F auto takes a layout only where the disk holds it: a FAT volume with no
// boot record as -F fat reads it, and on a blank or boot-only disk nothing at
// all, which is told and is no failure.
TEST_F(FatRun, AutoFindsNoFileSystemOnBlankDisks) {
  ScratchDir dir;
  std::vector<fixture::Image> images;
  std::vector<std::string> expected;  // the layout of each image
  // PC-98 2HD in its standard format (media byte 0xFE), 720 KiB (0xF9),
  // 1.44 MiB, whose media byte 0xF0 names no geometry, and 320 KiB, whose
  // media byte 0xFF a blank disk of 0xFF seems to hold.
  const struct {
    Kind kind;
    const char* format;
    const char* bare;  // the layout of the volume with no boot record
  } kinds[] = {{kKinds[0], "-r 6 -c 1 -L 2 -m 0xFE", "fat"},
               {kKinds[1], "", "fat"},
               {kKinds[2], "", "none"},  // the flat directory's sectors hold the FATs, no entry
               {{"320 KiB, 40 x 2 x 8 x 512", {40, 2, 8, 2}}, "", "fat"}};
  for (const auto& k : kinds) {
    MtoolsVolume volume(dir / "v.raw", k.kind.geometry, k.format);
    volume.write("INSIDE.TXT", fixture::pattern(700, 1));
    ASSERT_TRUE(volume.ok()) << k.kind.what;
    const Bytes formatted = volume.bytes();
    const RawVolume layout(formatted);
    // No boot record at all, as on PC-98 disks: the FAT's media byte tells the
    // geometry, where it is a standard one.
    Bytes bare = formatted;
    std::fill_n(bare.begin(), layout.bytesPerSector, 0);
    images.push_back(fixture::imageFromRaw(bare, k.kind.geometry));
    expected.push_back(k.bare);
    for (std::uint8_t fill : {0xE5, 0x00, 0xFF}) {
      images.push_back(fixture::imageFromRaw(Bytes(formatted.size(), fill), k.kind.geometry));
      expected.push_back("none");
    }
    for (std::uint8_t fill : {0xE5, 0xFF}) {  // 0xFF: a FAT that seems to begin with 0xFF
      Bytes bootOnly(formatted.size(), fill);
      std::copy_n(formatted.begin(), layout.bytesPerSector, bootOnly.begin());
      images.push_back(fixture::imageFromRaw(bootOnly, k.kind.geometry));
      expected.push_back("none");
    }
  }
  const Bytes bytes = fixture::build(images);
  fixture::writeFile(dir / "blank.d88", bytes);
  fs::create_directory(dir / "out");
  std::string layouts, found, listed, missing;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const std::string disk = (k < 9 ? "0" : "") + std::to_string(k + 1);
    layouts += "LAYOUT:" + expected[k] + " ";
    if (expected[k] == "none")
      missing += "disk " + std::to_string(k + 1) + ": no file system found\n";
    if (expected[k] == "fat") found += disk + "/INSIDE.TXT ";
  }
  const RunResult result =
      fixture::runTool({"-F", "AUTO", "-v", "-s", (dir / "blank.d88").string()}, dir / "out");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, missing);
  std::string shown;
  for (std::size_t at = 0; (at = result.out.find("LAYOUT:", at)) != std::string::npos; at += 7) {
    shown += result.out.substr(at, result.out.find(' ', at) - at) + " ";
  }
  EXPECT_EQ(shown, layouts);
  // Nothing but the volumes' own files, and the folders of the disks read.
  std::string written;
  for (const auto& [path, data] : fixture::filesIn(dir / "out")) {
    written += path + " ";
    EXPECT_EQ(data, fixture::pattern(700, 1)) << path;
  }
  EXPECT_EQ(written, found);
  const RunResult json = fixture::runTool(
      {"-F", "Auto", "--json", "-l", "-d", "2", (dir / "blank.d88").string()}, dir / "out");
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(
      json.out.find("\"layout\": \"none\", \"container\": \"d88\", \"geometry\": \"77x2x8x1024\"}"),
      std::string::npos)
      << json.out;
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << json.out;
  EXPECT_EQ(json.err, "disk 2: no file system found\n");
  // A whole disk is still copied whole.
  const RunResult raw = fixture::runTool(
      {"-F", "auto", "--raw", "-d", "2", (dir / "blank.d88").string()}, dir / "out");
  EXPECT_EQ(raw.status, 0) << raw.err;
  const Geometry& pc98 = kKinds[0].geometry;
  EXPECT_EQ(fixture::readFile(dir / "out" / "02.img"),
            Bytes(static_cast<std::size_t>(pc98.cylinders * pc98.heads * pc98.sectors *
                                           (128 << pc98.sizeCode)),
                  0xE5));
  // -F fat reads the volume with no boot record too, and reports the others.
  const RunResult fat =
      fixture::runTool({"-F", "FAT", "-l", "-d", "1-2", (dir / "blank.d88").string()}, dir / "out");
  EXPECT_EQ(fat.status, 1);
  EXPECT_EQ(fat.err, "disk 2: no FAT volume\n");
  EXPECT_EQ(fixture::readFile(dir / "blank.d88"), bytes);
}

// The checksum that a long name's slots repeat, of the 11 bytes of its short name.
std::uint8_t checksumOf(const std::uint8_t* name) {
  unsigned sum = 0;
  for (int k = 0; k < 11; ++k) sum = ((((sum & 1) << 7) | (sum >> 1)) + name[k]) & 0xFF;
  return static_cast<std::uint8_t>(sum);
}

// Long names in the listing, --json, -u and NAMEs; the name rule on them; and
// the times of folders under -n and from invalid dates.
TEST_F(FatRun, LongNamesInListingJsonAndNames) {
  ScratchDir dir;
  MtoolsVolume volume(dir / "v.raw", kKinds[1].geometry);
  volume.setClock(800000000);
  volume.makeFolder("Long Folder Name");
  volume.makeFolder("GAMES");
  volume.makeFolder("BADDATE");
  volume.write("Long Folder Name/Caf\xC3\xA9.txt", fixture::pattern(10, 1));
  volume.write("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", fixture::pattern(20, 2));  // 日本語.txt
  volume.write("GAMES/Save Game One.dat", fixture::pattern(30, 3));
  volume.write("lower.txt", fixture::pattern(40, 4));
  volume.write("colon name.txt", fixture::pattern(50, 5));
  volume.write("both bad.txt", fixture::pattern(60, 6));
  volume.write("BADDATE/IN.TXT", fixture::pattern(70, 7));
  volume.write("Lone surrogate.txt", fixture::pattern(80, 8));
  ASSERT_TRUE(volume.ok());
  RawVolume raw(volume.bytes());
  // GAMES becomes ゲーム in Shift-JIS, a short name with no long name.
  std::memcpy(raw.raw.data() + raw.entry("GAMES      "), "\x83\x51\x81\x5B\x83\x80     ", 11);
  // A long name the rule refuses gives way to its short name...
  raw.raw[slotBefore(raw, "COLONN~1TXT", 1) + 14] = ':';  // "colon:name.txt"
  // ...unless that is refused too: then the long name is reported.
  const std::size_t both = raw.entry("BOTHBA~1TXT");
  raw.raw[slotBefore(raw, "BOTHBA~1TXT", 1) + 9] = ':';  // "both:bad.txt"
  raw.raw[both + 4] = ':';                               // "BOTH:A~1.TXT"
  raw.raw[slotBefore(raw, "BOTH:A~1TXT", 1) + 13] = checksumOf(raw.raw.data() + both);
  // A long name that is no UTF-16, a high surrogate before 'o', gives way too.
  raw.raw[slotBefore(raw, "LONESU~1TXT", 1) + 1] = 0x3D;
  raw.raw[slotBefore(raw, "LONESU~1TXT", 1) + 2] = 0xD8;
  // A folder dated on no date takes the time of the run.
  const std::size_t badDate = raw.entry("BADDATE    ");
  raw.raw[badDate + 0x18] = raw.raw[badDate + 0x19] = 0;
  const Bytes image = fixture::build({fixture::imageFromRaw(raw.raw, kKinds[1].geometry)});
  fixture::writeFile(dir / "v.d88", image);
  const std::string path = (dir / "v.d88").string();
  fs::create_directory(dir / "out");

  const RunResult listing = fixture::runTool({"-F", "fat", "-l", path}, dir / "out");
  EXPECT_EQ(listing.status, 0);
  EXPECT_EQ(listing.err, "");
  std::vector<std::string> names;
  for (std::size_t at = 0, end; (end = listing.out.find("  TRACK:", at)) != std::string::npos;
       at = listing.out.find('\n', end) + 1) {
    names.push_back(listing.out.substr(at, end - at));
  }
  // Padded to 12 columns: é takes one, each kanji two.
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "Long Folder Name/", "Long Folder Name/Caf\xC3\xA9.txt",
                "\x83\x51\x81\x5B\x83\x80/     ", "\x83\x51\x81\x5B\x83\x80/Save Game One.dat",
                "BADDATE/    ", "BADDATE/IN.TXT", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt  ",
                "lower.txt   ", "COLONN~1.TXT", "both:bad.txt", "LONESU~1.TXT"}));

  // --json keeps a long name's UTF-8 whatever -u, and gives its short name.
  const RunResult json = fixture::runTool({"-F", "fat", "--json", "-l", path}, dir / "out");
  EXPECT_NE(
      json.out.find(
          "\"name\": \"Long Folder Name/Caf\xC3\xA9.txt\", \"shortName\": \"CAF\\u0090.TXT\", "
          "\"nameBytes\": \"4341469020202020545854\""),
      std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"name\": \"\\u0083Q\\u0081[\\u0083\\u0080/Save Game One.dat\", "
                          "\"shortName\": \"SAVEGA~1.DAT\""),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"name\": \"lower.txt\", \"nameBytes\""), std::string::npos);
  const RunResult decoded =
      fixture::runTool({"-F", "fat", "--json", "-u", "-l", path}, dir / "out");
  EXPECT_NE(
      decoded.out.find("\"name\": \"ゲーム/Save Game One.dat\", \"shortName\": \"SAVEGA~1.DAT\""),
      std::string::npos)
      << decoded.out;

  // NAMEs match a long name as UTF-8, ASCII letters in either case.
  const RunResult folder =
      fixture::runTool({"-F", "fat", "-l", path, "long folder name"}, dir / "out");
  EXPECT_EQ(folder.status, 0);
  EXPECT_EQ(std::count(folder.out.begin(), folder.out.end(), '\n'), 2) << folder.out;
  const RunResult selected =
      fixture::runTool({"-F", "fat", "-l", path, "*/Caf?.txt", "??.TXT", "*Save*"}, dir / "out");
  EXPECT_EQ(selected.status, 1);  // ??.TXT: 日本語 is three characters
  EXPECT_EQ(selected.err, "??.TXT: not found\n");
  EXPECT_EQ(std::count(selected.out.begin(), selected.out.end(), '\n'), 2) << selected.out;
  const RunResult kanji = fixture::runTool({"-F", "fat", "-l", path, "???.TXT"}, dir / "out");
  EXPECT_EQ(kanji.status, 0) << kanji.err;
  EXPECT_EQ(kanji.out.find("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"), 0u);

  // Written: folders take their entries' times once their files are in.
  const std::time_t before = std::time(nullptr);
  const RunResult written = fixture::runTool({"-F", "fat", "-C", "all", path}, dir / "out");
  EXPECT_EQ(written.status, 1);
  EXPECT_EQ(written.err, "both:bad.txt: not written: unsafe name\n");
  const fs::path all = dir / "out" / "all";
  EXPECT_EQ(fixture::readFile(all / "Long Folder Name" / "Caf\xC3\xA9.txt"),
            fixture::pattern(10, 1));
  EXPECT_EQ(fixture::readFile(all / "COLONN~1.TXT"), fixture::pattern(50, 5));
  EXPECT_EQ(fixture::readFile(all / "LONESU~1.TXT"), fixture::pattern(80, 8));
  EXPECT_FALSE(fs::exists(all / "both:bad.txt"));
  EXPECT_EQ(modified(all / "Long Folder Name"), 800000000);
  if (!fixture::toolIsWindows()) {  // which takes Shift-JIS bytes in its code page
    EXPECT_EQ(modified(all / "\x83\x51\x81\x5B\x83\x80"), 800000000);
  }
  EXPECT_EQ(modified(all / "Long Folder Name" / "Caf\xC3\xA9.txt"), 800000000);
  EXPECT_GE(modified(all / "BADDATE"), before - 1);
  EXPECT_NE(modified(all / "BADDATE"), 800000000);
  EXPECT_EQ(modified(all / "BADDATE" / "IN.TXT"), 800000000);

  // -n leaves an existing folder's time alone; without it, the folder takes its entry's.
  fs::create_directories(dir / "out" / "kept" / "Long Folder Name");
  fixture::writeFile(dir / "out" / "kept" / "Long Folder Name" / "Caf\xC3\xA9.txt", Bytes(1, 1));
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(dir / "out" / "kept" / "Long Folder Name", old);
  const RunResult kept = fixture::runTool({"-F", "fat", "-n", "-C", "kept", path}, dir / "out");
  EXPECT_EQ(fixture::readFile(dir / "out" / "kept" / "Long Folder Name" / "Caf\xC3\xA9.txt"),
            Bytes(1, 1));
  EXPECT_EQ(fs::last_write_time(dir / "out" / "kept" / "Long Folder Name"), old);
  if (!fixture::toolIsWindows()) {
    EXPECT_EQ(modified(dir / "out" / "kept" / "\x83\x51\x81\x5B\x83\x80"),
              800000000);  // made by the run
  }
  EXPECT_EQ(kept.status, 1);
  const RunResult again = fixture::runTool({"-F", "fat", "-C", "kept", path}, dir / "out");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "both:bad.txt: not written: unsafe name\n");
  EXPECT_EQ(modified(dir / "out" / "kept" / "Long Folder Name"), 800000000);
  EXPECT_EQ(fixture::readFile(dir / "v.d88"), image);
}

// A NAME matches an entry by its short name as well as its long one, as
// mtools does, in every folder of its path; the file keeps its long name.
TEST_F(FatRun, NamesMatchShortNamesToo) {
  ScratchDir dir;
  MtoolsVolume volume(dir / "v.raw", kKinds[1].geometry);
  volume.makeFolder("Long Folder");
  volume.write("Long file name.txt", fixture::pattern(10, 1));
  volume.write("Long Folder/Inner long.txt", fixture::pattern(20, 2));
  volume.write("Long Folder/SHORT.TXT", fixture::pattern(30, 3));
  volume.write("PLAIN.TXT", fixture::pattern(40, 4));
  ASSERT_TRUE(volume.ok());
  fixture::writeFile(dir / "v.d88", fixture::build({volume.image()}));
  const std::string path = (dir / "v.d88").string();
  fs::create_directory(dir / "out");
  const std::string file = "Long file name.txt", folder = "Long Folder/",
                    inner = "Long Folder/Inner long.txt", plain = "Long Folder/SHORT.TXT";
  const struct {
    const char* pattern;
    std::vector<std::string> listed;
  } cases[] = {
      {"LONGFI~1.TXT", {file}},
      {"longfi~1.txt", {file}},
      {"LONGFO~1", {folder, inner, plain}},
      {"LONGFO~1/", {folder, inner, plain}},
      {"LONGFO~1/INNERL~1.TXT", {inner}},
      {"Long Folder/INNERL~1.TXT", {inner}},
      {"LONGFO~1/Inner long.txt", {inner}},
      {"LONGFO~1/SHORT.TXT", {plain}},
      {"*~1.TXT", {inner, file}},
      {"PLAIN.TXT", {"PLAIN.TXT   "}},  // padded to 12 columns
      {"INNERL~1.TXT", {}},             // a whole path, as for long names
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const RunResult result = fixture::runTool({"-F", "fat", "-l", path, c.pattern}, dir / "out");
    std::vector<std::string> listed;
    for (std::size_t at = 0, end; (end = result.out.find("  TRACK:", at)) != std::string::npos;
         at = result.out.find('\n', end) + 1) {
      listed.push_back(result.out.substr(at, end - at));
    }
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(result.status, c.listed.empty() ? 1 : 0);
    EXPECT_EQ(result.err, c.listed.empty() ? std::string(c.pattern) + ": not found\n" : "");
  }
  // A NAME that matches by the alias counts beside one that matches by the long name.
  const RunResult both = fixture::runTool(
      {"-F", "fat", "-l", path, "Long file name.txt", "LONGFI~1.TXT"}, dir / "out");
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.err, "");
  const RunResult written = fixture::runTool({"-F", "auto", path, "LONGFI~1.TXT"}, dir / "out");
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(fixture::filesIn(dir / "out"),
            (std::map<std::string, Bytes>{{"Long file name.txt", fixture::pattern(10, 1)}}));
}

// A slot of ordinal 0 right after a whole sequence has no place among the
// name's units: it ends the sequence, the short name stands, and whatever its
// bytes, the files after it are read whole.
TEST_F(FatRun, ASlotOfOrdinalZeroEndsTheSequence) {
  SmallVolume small;
  const Bytes data = fixture::pattern(3000, 5);
  small.volume.write("Long B name.bin", data);  // 15 characters: two slots
  ASSERT_TRUE(small.volume.ok());
  RawVolume raw(small.volume.bytes());
  const std::size_t last = slotBefore(raw, "LONGBN~1BIN", 2),
                    first = slotBefore(raw, "LONGBN~1BIN", 1);
  raw.raw[last] = 0x41;   // now a whole sequence of one slot, "in"
  raw.raw[first] = 0x80;  // then ordinal 0, of the same checksum
  std::fill_n(raw.raw.begin() + static_cast<std::ptrdiff_t>(first) + 28, 4, 0xFF);
  const RunResult result = small.run(raw);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(fixture::readFile(small.dir / "out" / "LONGBN~1.BIN"), data);
  EXPECT_EQ(fixture::readFile(small.dir / "out" / "A.BIN"), small.fileA);
}

// A long name is UTF-8 whatever -u: on a terminal its C1 controls are shown
// as '?' in the listing, the long listing and messages, while a short name's
// Shift-JIS bytes beside it stay as they are; pipes keep every byte.
TEST_F(FatRun, LongNamesShowTheirC1ControlsAsQuestionMarksOnATerminal) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "a POSIX pseudo-terminal";
  ScratchDir dir;
  MtoolsVolume volume(dir / "v.raw", kKinds[1].geometry);
  volume.makeFolder("DIR");
  volume.write("DIR/Escape name.txt", fixture::pattern(10, 1));
  ASSERT_TRUE(volume.ok());
  RawVolume raw(volume.bytes());
  // The folder's short name becomes ﾂ亜 in Shift-JIS: C2 88 9F.
  std::memcpy(raw.raw.data() + raw.entry("DIR        "), "\xC2\x88\x9F        ", 11);
  // The file's long name begins with U+009B, the terminal's one-byte CSI.
  const std::size_t slot = slotBefore(raw, "ESCAPE~1TXT", 1);
  raw.raw[slot + 1] = 0x9B;
  raw.raw[slot + 2] = 0x00;
  fixture::writeFile(dir / "v.d88",
                     fixture::build({fixture::imageFromRaw(raw.raw, kKinds[1].geometry)}));
  const std::string path = (dir / "v.d88").string();
  const std::string stored = "\xC2\x88\x9F/\xC2\x9Bscape name.txt";
  const std::string masked = "\xC2\x88\x9F/?scape name.txt";
  // A folder where the file goes: it cannot be written, and the message names it.
  fs::create_directories(dir / "out" / "dest" / stored);
  fixture::RunSetup terminal;
  terminal.stdoutTerminal = true;
  terminal.stderrTerminal = true;
  const RunResult shown =
      fixture::runToolWith(terminal, {"-F", "fat", "-C", "dest", path}, dir / "out");
  EXPECT_EQ(shown.status, 1);
  EXPECT_NE(shown.out.find(masked + "  TRACK:"), std::string::npos) << shown.out;
  EXPECT_NE(shown.err.find("dest/" + masked + ": "), std::string::npos) << shown.err;
  EXPECT_EQ((shown.out + shown.err).find("\xC2\x9B"), std::string::npos);
  const RunResult longListing =
      fixture::runToolWith(terminal, {"-F", "fat", "-L", path}, dir / "out");
  EXPECT_NE(longListing.out.find("  " + masked + "\n"), std::string::npos) << longListing.out;
  const RunResult decoded =
      fixture::runToolWith(terminal, {"-F", "fat", "-u", "-l", path}, dir / "out");
  EXPECT_NE(decoded.out.find("\xEF\xBE\x82\xE4\xBA\x9C/?scape name.txt  TRACK:"), std::string::npos)
      << decoded.out;
  const RunResult json =
      fixture::runToolWith(terminal, {"-F", "fat", "--json", "-l", path}, dir / "out");
  EXPECT_NE(json.out.find("\"name\": \"\\u00c2\\u0088\\u009f/\\u009bscape name.txt\""),
            std::string::npos)
      << json.out;
  const RunResult piped = fixture::runTool({"-F", "fat", "-C", "dest", path}, dir / "out");
  EXPECT_NE(piped.out.find(stored + "  TRACK:"), std::string::npos) << piped.out;
  EXPECT_NE(piped.err.find("dest/" + stored + ": "), std::string::npos) << piped.err;
}
