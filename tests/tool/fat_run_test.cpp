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
    volume.write(folder + "F" + std::to_string(size) + ".BIN",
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

}  // namespace
