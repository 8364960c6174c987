// N88-BASIC volumes end to end: disks of every geometry built by the fixture
// builder, read back byte for byte with their listing; then damaged and
// hostile volumes, the options on the layout, and -F auto among the others.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formatted_disk.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::N88Disk;
using fixture::N88Kind;
using fixture::RunResult;
using fixture::ScratchDir;
namespace fs = std::filesystem;

// What a disk holds and what the tool must make of it.
struct Expected {
  std::string listing;
  std::map<std::string, Bytes> files;
};

// The listing line of a file whose chain starts at cluster `first`.
std::string lineOf(const N88Disk& disk, const std::string& name, int first, std::size_t size) {
  const int track = disk.clusterTrack(first);
  const int c = disk.kind.sides == 2 ? track / 2 : track;
  const int h = disk.kind.sides == 2 ? track % 2 : 0;
  return fixture::listingLine(name, 2 * c + h, disk.clusterRecord(first), static_cast<int>(size));
}

// A contiguous and a fragmented file, a file for every count of used sectors
// in the last cluster, deleted and never-used slots between them, and a name
// in half-width katakana.
Expected fill(N88Disk& disk) {
  Expected expected;
  const int spc = disk.kind.sectorsPerCluster;
  const auto add = [&](const std::string& name, const std::string& ext, const std::string& shown,
                       const std::vector<int>& clusters, int used, int slot) {
    const Bytes data =
        disk.addFile(name, ext, clusters, used, static_cast<std::uint32_t>(slot + 1), slot);
    expected.listing += lineOf(disk, shown, clusters[0], data.size());
    expected.files[shown] = data;
  };
  add("PLAIN", "BAS", "PLAIN.BAS", {2, 3, 4}, spc, 0);
  disk.setSlot(1, Bytes{0x00, 'O', 'L', 'D', ' ', ' ', ' ', 'B', 'A', 'S', 0, 9});  // deleted
  add("FRAG", "", "FRAG", {12, 5, 9, 6}, 3, 2);
  disk.setSlot(3, Bytes(16, 0xFF));  // never used, before a used slot
  add("\xB9\xDE\xB0\xD1", "BAS", "\xB9\xDE\xB0\xD1.BAS", {7}, 1, 4);
  add("A B", "C", "A B.C", {8}, 2, 5);  // a space inside the name is kept
  for (int used = 1; used <= spc; ++used) {
    add("L" + std::to_string(used), "DAT", "L" + std::to_string(used) + ".DAT", {13 + used}, used,
        6 + used);
  }
  return expected;
}

struct Geometry {
  const char* what;
  const N88Kind* kind;
  bool sideAtC;
  int media;  // -1: the kind's own
};

const Geometry kGeometries[] = {
    {"2D", &fixture::kN88_2D, false, -1},
    {"1D, cylinder C at track index 2 x C", &fixture::kN88_1D, false, -1},
    {"1D, cylinder C at track index C", &fixture::kN88_1D, true, -1},
    {"2DD", &fixture::kN88_2DD, false, -1},
    {"2HD, track 0 of 26 x 128 bytes", &fixture::kN88_2HD, false, -1},
    {"2D with the media byte of a 2HD disk", &fixture::kN88_2D, false, 0x20},
    {"2HD with the media byte of a 2D disk", &fixture::kN88_2HD, false, 0x00},
};

TEST(N88BasicRun, EveryGeometryGivesWhatTheBuilderPutThere) {
  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(g.what);
    N88Disk disk(*g.kind, g.sideAtC);
    const Expected expected = fill(disk);
    fixture::UnpackRun run(fixture::build({disk.image("N88", g.media)}), false);
    const RunResult result = fixture::runTool({"-F", "n88basic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected.listing);
    EXPECT_EQ(fixture::portableNames(run.outputs()), fixture::portableNames(expected.files));
    EXPECT_EQ(fixture::readFile(run.imagePath), run.imageBytes);
  }
}

TEST(N88BasicRun, NamesJsonAndOptions) {
  N88Disk disk(fixture::kN88_2D);
  const Expected expected = fill(disk);
  fixture::UnpackRun run(fixture::build({disk.image("N88"), disk.image("N88 TWO")}), false);
  const std::string image = run.imagePath.string();
  {  // -u decodes the 8-bit machines' katakana, one byte a character
    const RunResult result =
        fixture::runTool({"-F", "n88basic", "-u", "-l", "-d", "1", image, "*.BAS"}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    // Eight columns: padded with four spaces to twelve.
    EXPECT_EQ(result.out, lineOf(disk, "PLAIN.BAS", 2, 3 * 8 * 256) + "ｹﾞｰﾑ.BAS    " +
                              lineOf(disk, "", 7, 256).substr(12));
  }
  {  // --json: the layout, the nine stored name bytes and the attributes
    const RunResult result = fixture::runTool(
        {"-F", "n88basic", "--json", "-l", "-d", "2", image, "PLAIN.BAS"}, run.out);
    EXPECT_EQ(
        result.out,
        "{\"disk\": 2, \"offset\": " + std::to_string(run.imageBytes.size() / 2) +
            ", \"name\": \"N88 TWO\", \"media\": \"2D\", \"mediaByte\": 0, \"writeProtected\": "
            "false, \"size\": " +
            std::to_string(run.imageBytes.size() / 2) +
            ", \"layout\": \"n88basic\", \"container\": \"d88\", \"geometry\": \"40x2x16x256\"}\n"
            "{\"disk\": 2, \"entry\": 1, \"name\": \"PLAIN.BAS\", \"nameBytes\": "
            "\"504c41494e20424153\", "
            "\"attributes\": 0, \"track\": 1, \"sector\": 1, \"size\": 6144, \"type\": \"file\", "
            "\"damaged\": false, \"result\": \"listed\"}\n");
  }
  {  // -s -C: a folder per disk; -O: the bytes alone
    const RunResult result =
        fixture::runTool({"-F", "n88basic", "-s", "-C", "dest", image}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fixture::portableNames(fixture::filesIn(run.out / "dest" / "02")),
              fixture::portableNames(expected.files));
    const RunResult piped =
        fixture::runTool({"-F", "n88basic", "-O", "-d", "2", image, "FRAG"}, run.out);
    const Bytes frag = expected.files.at("FRAG");
    EXPECT_EQ(piped.out, std::string(frag.begin(), frag.end()));
  }
  {  // -n keeps what exists
    fixture::writeFile(run.out / "dest" / "02" / "FRAG", Bytes{1, 2, 3});
    const RunResult result =
        fixture::runTool({"-F", "n88basic", "-n", "-s", "-C", "dest", image}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fixture::readFile(run.out / "dest" / "02" / "FRAG"), (Bytes{1, 2, 3}));
  }
  {  // an image without a valid FAT copy is no N88-BASIC volume; the run goes on
    const RunResult result =
        fixture::runTool({"-F", "n88basic", "-l", "-v", D88_SAMPLE_IMAGE}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "disk 1: no N88-BASIC volume\ndisk 2: no N88-BASIC volume\n");
    EXPECT_NE(result.out.find("LAYOUT:none"), std::string::npos);
  }
}

// Each case patches a 2D volume that holds A (clusters 40, 41, 42, all used)
// and B (cluster 50, one sector).
TEST(N88BasicRun, DamagedAndHostileVolumes) {
  const struct {
    const char* what;
    void (*patch)(N88Disk&);
    std::string err;  // what is reported
    int status;
    std::size_t sizeA;  // the bytes A keeps: its whole clusters before the break
  } cases[] = {
      {"a loop back to the first cluster", [](N88Disk& d) { d.setFat(41, 40); }, "A.BIN: damaged\n",
       1, 4096},
      {"a chain into a free cluster", [](N88Disk& d) { d.setFat(41, 60); }, "A.BIN: damaged\n", 1,
       4096},
      {"a chain into the system track", [](N88Disk& d) { d.setFat(41, 74); }, "A.BIN: damaged\n", 1,
       4096},
      {"a first copy outside the set, the second valid", [](N88Disk& d) { d.setFat(90, 0xD0, 0); },
       "", 0, 6144},
      {"the first two copies without a reserved system track",
       [](N88Disk& d) {
         d.setFat(74, 0xFF, 0);
         d.setFat(75, 0xFF, 1);
       },
       "", 0, 6144},
      {"B shares A's last cluster", [](N88Disk& d) { d.setFat(50, 42); }, "", 0, 6144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    N88Disk disk(fixture::kN88_2D);
    const Bytes a = disk.addFile("A", "BIN", {40, 41, 42}, 8, 1);
    disk.addFile("B", "BIN", {50}, 1, 2);
    c.patch(disk);
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    const RunResult result = fixture::runTool({"-F", "n88basic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(fixture::readFile(run.out / "A.BIN"),
              Bytes(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(c.sizeA)));
    EXPECT_TRUE(run.nothingOutside());
    EXPECT_EQ(fixture::readFile(run.imagePath), run.imageBytes);
  }
  {  // a first cluster out of range: listed at 0, 0, written empty, damaged
    N88Disk disk(fixture::kN88_2D);
    disk.addFile("A", "BIN", {40}, 8, 1);
    disk.setSlot(0, Bytes{'A', ' ', ' ', ' ', ' ', ' ', 'B', 'I', 'N', 0, 200});
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    const RunResult result = fixture::runTool({"-F", "n88basic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, fixture::listingLine("A.BIN", 0, 0, 0));
    EXPECT_EQ(result.err, "A.BIN: damaged\n");
    EXPECT_EQ(fixture::readFile(run.out / "A.BIN"), Bytes{});
  }
  {  // no valid copy: no volume under -F n88basic; -F auto finds none either (no
     // flat directory on a disk of 256-byte sectors), and that is no failure
    N88Disk disk(fixture::kN88_2D);
    disk.addFile("A", "BIN", {40}, 8, 1);
    for (int copy = 0; copy < 3; ++copy) disk.setFat(3, 0xE0, copy);
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    const RunResult result = fixture::runTool({"-F", "n88basic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "disk 1: no N88-BASIC volume\n");
    EXPECT_TRUE(run.outputs().empty());
    const RunResult automatic =
        fixture::runTool({"-F", "auto", "-l", "-v", run.imagePath.string()}, run.out);
    EXPECT_NE(automatic.out.find("LAYOUT:none"), std::string::npos);
    EXPECT_EQ(automatic.err, "disk 1: no file system found\n");
    EXPECT_EQ(automatic.status, 0);
  }
  {  // unsafe names are listed and never written; a missing and a short sector are zeros
    N88Disk disk(fixture::kN88_2D);
    disk.addFile("..", "", {40}, 1, 1);
    disk.addFile("../X", "", {41}, 1, 2);
    disk.addFile("C:D", "", {42}, 1, 3);
    Bytes e = disk.addFile("E", "", {43}, 3, 4);
    disk.removeSector(disk.clusterTrack(43), disk.clusterRecord(43));
    disk.cutSector(disk.clusterTrack(43), disk.clusterRecord(43) + 1, 100);
    std::fill_n(e.begin(), 256, 0);
    std::fill_n(e.begin() + 256 + 100, 156, 0);
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    const RunResult result = fixture::runTool({"-F", "n88basic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "..: not written: unsafe name\n../X: not written: unsafe name\n"
              "C:D: not written: unsafe name\nE: damaged\n");
    EXPECT_EQ(run.outputs(), (std::map<std::string, Bytes>{{"E", e}}));
    EXPECT_TRUE(run.nothingOutside());
  }
}

// One file of every layout: each image is read in its own under -F auto.
TEST(N88BasicRun, AutoReadsEachImageInItsLayout) {
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  ScratchDir dir;
  fixture::FormattedDisk flat(80);
  const Bytes flatFile = fixture::pattern(700, 3);
  flat.addFile("FLAT", "TXT", flatFile);
  fixture::MtoolsVolume fat(dir / "fat.raw", {80, 2, 9, 2});
  const Bytes fatFile = fixture::pattern(900, 4);
  fat.write("FAT.TXT", fatFile);
  ASSERT_TRUE(fat.ok());
  N88Disk n88(fixture::kN88_2D);
  const Bytes n88File = n88.addFile("N88", "BAS", {10, 11}, 4, 5);
  fixture::UnpackRun run(fixture::build({flat.image("FLAT"), fat.image("FAT"), n88.image("N88")}),
                         false);
  const RunResult result =
      fixture::runTool({"-F", "auto", "-s", "-v", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  for (const char* layout :
       {"LAYOUT:flat NAME:FLAT", "LAYOUT:fat NAME:FAT", "LAYOUT:n88basic NAME:N88"}) {
    EXPECT_NE(result.out.find(layout), std::string::npos) << layout;
  }
  EXPECT_EQ(run.outputs(),
            (std::map<std::string, Bytes>{
                {"01/FLAT.TXT", flatFile}, {"02/FAT.TXT", fatFile}, {"03/N88.BAS", n88File}}));
}

}  // namespace
