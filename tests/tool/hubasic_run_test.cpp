// Hu-BASIC volumes end to end: disks of both geometries built by the fixture
// builder, read back byte for byte with their listing; then damaged volumes,
// the options on the layout, and -F auto on a file of every layout.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formatted_disk.h"
#include "hu_disk.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::HuDisk;
using fixture::HuFile;
using fixture::HuKind;
using fixture::RunResult;
namespace fs = std::filesystem;

// What a run over a filled volume must give: the listing text in directory order, and the written
// files keyed by the name shown for them. A folder adds a line to the listing but has no entry in
// the map.
struct Expected {
  std::string listing;
  std::map<std::string, Bytes> files;
};

// The position in a line is that of the file's first cluster, converted by the disk because track
// and record depend on its geometry. The shown name is passed in since it is not always the stored
// one: a folder gets a trailing slash.
std::string lineOf(const HuDisk& disk, const std::string& shown, const HuFile& file) {
  const int first = file.clusters.empty() ? 0 : file.clusters[0];
  return fixture::listingLine(shown, disk.clusterTrack(first), disk.clusterRecord(first),
                              file.size);
}

// Machine code with addresses, a fragmented BASIC file, sizes that end inside
// the last sector and at its end, every count of used sectors, deleted and
// never-used slots between entries, a name in half-width katakana, a folder.
Expected fill(HuDisk& disk, bool wide) {
  Expected expected;
  // The next directory slot, counted by hand because skipped slots take a place too. Each file is
  // also given slot + 1 as its number, so no two files of one volume share it.
  int slot = 0;
  const auto add = [&](const HuFile& file, const std::string& shown) {
    const Bytes data = disk.addFile(file, static_cast<std::uint32_t>(slot + 1), slot);
    ++slot;
    expected.listing += lineOf(disk, shown, file);
    // Mode bit 0x80 marks a folder, which is listed but leaves nothing on disk.
    if ((file.mode & 0x80) == 0) expected.files[shown] = data;
  };
  // Three clusters of 4096 bytes, all 16 sectors of the last one used: the size, 12288, ends
  // exactly on a cluster boundary. The JSON test expects these addresses in decimal, 32768 and
  // 32784.
  add({"GAME", "BIN", 0x01, {3, 4, 5}, 16, 3 * 4096, 0x8000, 0x8010}, "GAME.BIN");
  // Neither this slot nor the next adds to the expected listing, and neither is counted as an
  // entry: SUBDIR sits in slot 5 but the JSON test expects it as entry 4.
  disk.setSlot(slot++, Bytes{0x00, 'O', 'L', 'D'});  // deleted
  // Used slots follow, so a reader that stopped at the first 0xFF slot would lose every file
  // below.
  disk.setSlot(slot++, Bytes(32, 0xFF));             // never used, before used slots
  // The chain runs 9, 6, 12, backwards and then forwards, so reading clusters in disk order would
  // mix up the data. The last 1000 bytes need 4 sectors of 256.
  add({"PROGRAM", "BAS", 0x02, {9, 6, 12}, 4, 2 * 4096 + 1000}, "PROGRAM.BAS");
  add({"\xB9\xDE\xB0\xD1", "", 0x04, {7}, 1, 256}, "\xB9\xDE\xB0\xD1");
  add({"SUBDIR", "", 0x80, {8}, 1, 0}, "SUBDIR/");
  for (int used = 1; used <= 16; ++used) {
    // Odd counts end 17 bytes short of a sector's end, even ones exactly at it: 1 sector gives 239
    // bytes, 2 give 512, 16 give a full 4096. The files take clusters 21 to 36, clear of those
    // used above.
    const auto size = static_cast<std::uint16_t>(used * 256 - (used % 2 == 1 ? 17 : 0));
    add({"U" + std::to_string(used), "DAT", 0x01, {20 + used}, used, size},
        "U" + std::to_string(used) + ".DAT");
  }
  if (wide) {  // clusters above 127 need the high part
    // The chain crosses 127 in its first step and stays above it, going back from 249 to 200. The
    // size stops 5 bytes short of four full clusters.
    add({"HIGH", "BIN", 0x01, {120, 130, 249, 200}, 16, 4 * 4096 - 5}, "HIGH.BIN");
  }
  return expected;
}

// The last two rows give a disk the other kind's media byte and expect the same result, so the
// volume must be read correctly whatever that byte says.
const struct {
  const char* what;
  const HuKind* kind;
  int media;
} kGeometries[] = {
    {"2D", &fixture::kHu2D, -1},
    {"2HD, clusters across tracks", &fixture::kHu2HD, -1},
    {"2D with the media byte of a 2HD disk", &fixture::kHu2D, 0x20},
    {"2HD with the media byte of a 2D disk", &fixture::kHu2HD, 0x00},
};

TEST(HuBasicRun, BothGeometriesGiveWhatTheBuilderPutThere) {
  for (const auto& g : kGeometries) {
    SCOPED_TRACE(g.what);
    HuDisk disk(*g.kind);
    // The kind is compared by address, so a table row must point at the fixture's own object for
    // the high clusters to be added.
    const Expected expected = fill(disk, g.kind == &fixture::kHu2HD);
    fixture::UnpackRun run(fixture::build({disk.image("HU", g.media)}), false);
    const RunResult result = fixture::runTool({"-F", "hubasic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected.listing);
    // Both sides are converted the same way because the katakana name has bytes above 0x7F, which
    // not every system keeps as they are in a file name.
    EXPECT_EQ(fixture::portableNames(run.outputs()), fixture::portableNames(expected.files));
    EXPECT_EQ(fixture::readFile(run.imagePath), run.imageBytes);
  }
}

TEST(HuBasicRun, NamesJsonAndOptions) {
  HuDisk disk(fixture::kHu2D);
  const Expected expected = fill(disk, false);
  fixture::UnpackRun run(fixture::build({disk.image("X1")}), false);
  const std::string image = run.imagePath.string();
  {  // --json: the addresses and the mode; a folder is listed, not entered
    const RunResult result =
        fixture::runTool({"-F", "hubasic", "--json", "-l", image, "GAME.BIN", "SUBDIR"}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    // Drops the first line, which describes the disk and is checked separately below. Without any
    // newline, npos + 1 wraps to 0 and the whole output is compared.
    const std::string tail = result.out.substr(result.out.find('\n') + 1);
    EXPECT_EQ(
        tail,
        "{\"disk\": 1, \"entry\": 1, \"name\": \"GAME.BIN\", \"nameBytes\": "
        "\"47414d4520202020202020202042494e\", "
        "\"attributes\": 1, \"track\": 3, \"sector\": 1, \"size\": 12288, \"loadAddress\": 32768, "
        "\"execAddress\": 32784, \"mode\": 1, \"type\": \"file\", \"damaged\": false, \"result\": "
        "\"listed\"}\n"
        "{\"disk\": 1, \"entry\": 4, \"name\": \"SUBDIR/\", \"nameBytes\": "
        "\"53554244495220202020202020202020\", "
        "\"attributes\": 128, \"track\": 8, \"sector\": 1, \"size\": 0, \"loadAddress\": 0, "
        "\"execAddress\": 0, \"mode\": 128, \"type\": \"folder\", \"damaged\": false, \"result\": "
        "\"listed\"}\n");
    EXPECT_NE(
        result.out.find(
            "\"layout\": \"hubasic\", \"container\": \"d88\", \"geometry\": \"40x2x16x256\"}\n"),
        std::string::npos)
        << result.out;
  }
  {  // -u: half-width katakana, one byte a character
    const RunResult result = fixture::runTool({"-F", "hubasic", "-u", "-l", image, "ｹ*"}, run.out);
    // The name column is 12 wide: four characters and eight spaces. It is written out here and the
    // builder's own blank column cut off, since each of these characters takes three bytes in
    // UTF-8 and padding by bytes would come out short.
    EXPECT_EQ(result.out, "ｹﾞｰﾑ        " + fixture::listingLine("", 7, 1, 256).substr(12));
  }
  {  // files into a folder; the folder entry makes nothing
    const RunResult result = fixture::runTool({"-F", "hubasic", "-C", "dest", image}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fixture::portableNames(fixture::filesIn(run.out / "dest")),
              fixture::portableNames(expected.files));
    EXPECT_FALSE(fs::exists(run.out / "dest" / "SUBDIR"));
  }
  {  // not Hu-BASIC: reported per image, the run goes on
    const RunResult result = fixture::runTool({"-F", "hubasic", "-l", D88_SAMPLE_IMAGE}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "disk 1: no Hu-BASIC volume\ndisk 2: no Hu-BASIC volume\n");
  }
}

// Each case patches a 2D volume that holds A (clusters 10, 11, 12; 10000
// bytes) and B (cluster 20, 100 bytes).
TEST(HuBasicRun, DamagedVolumes) {
  // A's 10000 bytes fill clusters 10 and 11 and put 1808 bytes in cluster 12. A chain broken after
  // cluster 11 therefore keeps 2 * 4096 = 8192 bytes, and one broken at its start keeps none.
  // Where the chain still ends at cluster 12, the size decides and nothing is reported.
  const struct {
    const char* what;
    void (*patch)(HuDisk&);
    std::string err;
    std::size_t sizeA;  // the bytes A keeps
  } cases[] = {
      {"a loop back to the first cluster", [](HuDisk& d) { d.setFat(11, 10); }, "A.BIN: damaged\n",
       8192},
      {"a chain into a free cluster", [](HuDisk& d) { d.setFat(11, 30); }, "A.BIN: damaged\n",
       8192},
      {"a chain that ends before the size", [](HuDisk& d) { d.setFat(11, 0x80); },
       "A.BIN: damaged\n", 8192},
      {"a last cluster counting one sector too few", [](HuDisk& d) { d.setFat(12, 0x80); }, "",
       10000},
      {"a first cluster that is free", [](HuDisk& d) { d.setFat(10, 0x00); }, "A.BIN: damaged\n",
       0},
      {"a first cluster out of range", [](HuDisk& d) { d.sector(16)[30] = 90; }, "A.BIN: damaged\n",
       0},
      {"a missing sector is zeros", [](HuDisk& d) { d.removeSector(16 * 11 + 3); },
       "A.BIN: damaged\n", 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HuDisk disk(fixture::kHu2D);
    Bytes a = disk.addFile({"A", "BIN", 0x01, {10, 11, 12}, 8, 10000}, 1);
    disk.addFile({"B", "BIN", 0x01, {20}, 1, 100}, 2);
    c.patch(disk);
    // The case is recognised by the word in its description, so rewording that text would drop
    // this step. The sector removed is number 3, from 0, of cluster 11, the file's second cluster,
    // so the zeros start at byte 4096 + 768 = 4864.
    if (std::string(c.what).find("missing") != std::string::npos) {
      std::fill_n(a.begin() + 4096 + 3 * 256, 256, 0);
    }
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    const RunResult result = fixture::runTool({"-F", "hubasic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(fixture::readFile(run.out / "A.BIN"),
              Bytes(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(c.sizeA)));
    // Damage to A must not cost B anything, in any of the cases.
    EXPECT_EQ(fixture::readFile(run.out / "B.BIN").size(), 100u);
    EXPECT_TRUE(run.nothingOutside());
  }
  // A FAT entry outside the set, or a free directory cluster: no Hu-BASIC volume.
  for (const auto patch :
       {+[](HuDisk& d) { d.setFat(40, 0x95); }, +[](HuDisk& d) { d.setFat(1, 0x00); }}) {
    // Cluster 40 belongs to no file here, yet a bad entry for it is enough to refuse the whole
    // volume. Unlike a broken chain, this leaves no output at all, not even the intact part of A.
    HuDisk disk(fixture::kHu2D);
    disk.addFile({"A", "BIN", 0x01, {10}, 1, 10}, 1);
    patch(disk);
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    const RunResult result = fixture::runTool({"-F", "hubasic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "disk 1: no Hu-BASIC volume\n");
    EXPECT_TRUE(run.outputs().empty());
  }
}

// One file of every layout the tool knows: each image read in its own.
TEST(HuBasicRun, AutoReadsEveryLayoutOfOneFile) {
  // A missing mtools fails the test instead of skipping it, so the FAT part cannot go unchecked
  // unnoticed.
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  fixture::FormattedDisk flat(80);
  const Bytes flatFile = fixture::pattern(700, 3);
  flat.addFile("FLAT", "TXT", flatFile);
  fixture::MtoolsVolume fat(dir / "fat.raw", {80, 2, 9, 2});
  const Bytes fatFile = fixture::pattern(900, 4);
  fat.write("FAT.TXT", fatFile);
  ASSERT_TRUE(fat.ok());
  fixture::N88Disk n88(fixture::kN88_2D);
  const Bytes n88File = n88.addFile("N88", "BAS", {10, 11}, 4, 5);
  HuDisk hu(fixture::kHu2HD);
  const Bytes huFile = hu.addFile({"HU", "BIN", 0x01, {5, 6}, 2, 5000}, 6);
  fixture::UnpackRun run(
      fixture::build({flat.image("FLAT"), fat.image("FAT"), n88.image("N88"), hu.image("HU")}),
      false);
  const RunResult result =
      fixture::runTool({"-F", "auto", "-s", "-v", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  for (const char* layout : {"LAYOUT:flat NAME:FLAT", "LAYOUT:fat NAME:FAT",
                             "LAYOUT:n88basic NAME:N88", "LAYOUT:hubasic NAME:HU"}) {
    EXPECT_NE(result.out.find(layout), std::string::npos) << layout;
  }
  // The folder numbers follow the order in which the disks were put into the image above; changing
  // that order changes these keys.
  EXPECT_EQ(run.outputs(), (std::map<std::string, Bytes>{{"01/FLAT.TXT", flatFile},
                                                         {"02/FAT.TXT", fatFile},
                                                         {"03/N88.BAS", n88File},
                                                         {"04/HU.BIN", huFile}}));
}

}  // namespace
