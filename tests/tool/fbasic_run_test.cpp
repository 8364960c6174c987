// F-BASIC volumes end to end: 2D disks built by the fixture builder, with
// side 1 at R 1-16 and at R 17-32, read back byte for byte with their
// listing; then damaged and hostile volumes, the options on the layout, and
// -F auto on a file of every layout.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fbasic_disk.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::FBasicDisk;
using fixture::FBasicFile;
using fixture::RunResult;
using fixture::RunSetup;
namespace fs = std::filesystem;

// What a run over a filled disk must give: the listing text in directory order, and each file's
// bytes keyed by the name as listed. The fill function builds both in step with the disk, so a
// file added there needs no other change in the tests that compare everything.
struct Expected {
  std::string listing;
  std::map<std::string, Bytes> files;
};

// A machine-language file's frame: 0x00, the length and load address, the
// data, 0xFF 0x00 0x00 and the execution address, all big-endian.
Bytes frame(std::uint16_t length, std::uint16_t load, std::uint16_t exec, std::uint32_t seed) {
  // The casts keep the low byte, so the 16-bit values go out high byte first. A frame is 10 bytes
  // longer than its data: 5 before and 5 after.
  Bytes bytes{0x00, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length),
              static_cast<std::uint8_t>(load >> 8), static_cast<std::uint8_t>(load)};
  const Bytes data = fixture::pattern(length, seed);
  bytes.insert(bytes.end(), data.begin(), data.end());
  for (const int b : {0xFF, 0x00, 0x00, exec >> 8, exec & 0xFF})
    bytes.push_back(static_cast<std::uint8_t>(b));
  return bytes;
}

// All three types and both flags; a fragmented chain across both sides and
// cylinders; every count of the last cluster's sectors (0xC0 to 0xC7);
// deleted and never-used slots between entries and an entry in the last
// slot; lower-case and katakana names; machine-language frames that fit,
// that fit exactly, that do not and that lack their tail.
Expected fill(FBasicDisk& disk) {
  // Clusters are 2048 bytes, 8 sectors of 256. The tracks expected below follow 4 + cluster / 2,
  // and the sector is 1 for an even cluster and 9 for an odd one: cluster 9 is at track 8, sector
  // 9. Even tracks are on side 0, odd ones on side 1.
  Expected expected;
  // Appends to the listing in the order of the calls, while the tool lists by slot, so calls must
  // go in rising slot order. The seed is the slot plus one, which gives each file its own and lets
  // a mix-up of two files show.
  const auto add = [&](int slot, const FBasicFile& file, const std::string& shown) {
    const Bytes data = disk.addFile(file, static_cast<std::uint32_t>(slot + 1), slot);
    expected.listing +=
        fixture::listingLine(shown, disk.clusterTrack(file.clusters[0]),
                             disk.clusterRecord(file.clusters[0]), static_cast<int>(data.size()));
    expected.files[shown] = data;
  };
  add(0, {"MAIN", 0, false, 0, {0, 1}, 8, {}}, "MAIN");
  // The first name byte 0x00 marks the slot deleted. The rest stays plausible, with a first
  // cluster of 5 in byte 14 that no other file uses, so a reader that ignored the mark would list
  // an extra file.
  disk.setSlot(1, Bytes{0x00, 'O', 'L', 'D', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0, 0, 5});  // deleted
  // A reader that took the first 0xFF slot as the end of the directory would lose everything from
  // slot 3 on.
  disk.setSlot(2, Bytes(32, 0xFF));  // never used, before used slots
  // Two clusters with 3 sectors used in the last: 2048 + 3 * 256 = 2816 bytes, the size the later
  // tests expect.
  add(3, {"prog", 0, true, 0, {2, 3}, 3, {}}, "prog");
  // The chain jumps forwards and back and takes in 151, the last cluster of the volume. Its size
  // is 5 * 2048 + 5 * 256 = 11520 bytes.
  add(4, {"DATA", 1, false, 0x01, {150, 4, 77, 151, 6, 11}, 5, {}}, "DATA");
  add(5, {"\xCC\xDF\xDB\xB8\xDE\xD7\xD1", 1, true, 0, {9}, 1, {}}, "\xCC\xDF\xDB\xB8\xDE\xD7\xD1");
  // L1 to L8 take slots 6 to 13 and clusters 21 to 28, one cluster each, so their sizes run from
  // 256 to 2048 bytes in steps of one sector.
  for (int used = 1; used <= 8; ++used) {
    add(5 + used, {"L" + std::to_string(used), 1, false, 0, {20 + used}, used, {}},
        "L" + std::to_string(used));
  }
  // The frame is 3010 bytes in a file of 4096: the size listed is that of the sectors used, not of
  // the frame.
  add(14, {"GAME", 2, false, 0, {30, 31}, 8, frame(3000, 0x1800, 0x1810, 7)}, "GAME");
  // 246 bytes of data and the 10 of the frame fill the one sector of 256 to its last byte.
  add(15, {"EXACT", 2, false, 0, {32}, 1, frame(246, 0x6000, 0x6000, 8)}, "EXACT");
  // 2040 + 10 is 2050 bytes, two more than the cluster holds, so the frame's end is cut off.
  add(16, {"BIG", 2, false, 0, {33}, 8, frame(2040, 0x2000, 0x2000, 9)}, "BIG");
  Bytes tailless = frame(100, 0x3000, 0x3000, 10);
  // The tail begins at 5 + 100 = 105; changing its 0xFF leaves a header that looks right with no
  // valid tail behind it.
  tailless[105] = 0xFE;
  add(17, {"NOTAIL", 2, false, 0, {34}, 1, tailless}, "NOTAIL");
  add(18, {"A B", 7, false, 0, {35}, 2, {}},
      "A B");  // a space inside is kept; a type outside the three
  add(231, {"LAST", 1, false, 0, {100, 99}, 2, {}}, "LAST");
  return expected;
}

// The two numberings of side 1 crossed with the two IDs that -F auto accepts, so neither is tested
// with only one value of the other.
const struct {
  const char* what;
  bool sideOneHigh;
  const char* id;
} kVolumes[] = {
    {"a data disk, side 1 at R 1-16", false, "S  "},
    {"a system disk, side 1 at R 1-16", false, "SYS"},
    {"a data disk, side 1 at R 17-32", true, "S  "},
    {"a system disk, side 1 at R 17-32", true, "SYS"},
};

TEST(FBasicRun, EveryVolumeGivesWhatTheBuilderPutThere) {
  for (const auto& v : kVolumes) {
    SCOPED_TRACE(v.what);
    FBasicDisk disk(v.sideOneHigh);
    disk.setId(v.id);
    const Expected expected = fill(disk);
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    for (const char* layout : {"fbasic", "auto"}) {
      SCOPED_TRACE(layout);
      // Each layout starts from an empty folder; otherwise files left by the fbasic pass could
      // stand in for ones the auto pass failed to write.
      fs::remove_all(run.out);
      fs::create_directory(run.out);
      const RunResult result = fixture::runTool({"-F", layout, run.imagePath.string()}, run.out);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.out, expected.listing);
      EXPECT_EQ(fixture::portableNames(run.outputs()), fixture::portableNames(expected.files));
      // The input image must come through a run unchanged.
      EXPECT_EQ(fixture::readFile(run.imagePath), run.imageBytes);
    }
  }
}

// The frame's addresses and length appear only where the whole frame checks out: GAME and EXACT
// have them, BIG and NOTAIL do not, yet neither counts as damaged. A type outside the three gives
// a kind of null.
TEST(FBasicRun, JsonGivesKindFlagsAndFrames) {
  FBasicDisk disk;
  fill(disk);
  fixture::UnpackRun run(fixture::build({disk.image("FM7 DISK")}), false);
  // The names are given out of directory order on purpose to the result: the output still follows
  // the directory, with prog first.
  const RunResult result =
      fixture::runTool({"-F", "fbasic", "--json", "-l", run.imagePath.string(), "GAME", "DATA",
                        "prog", "EXACT", "BIG", "NOTAIL", "A B"},
                       run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  // Entry numbers count files, not slots: prog is in slot 3 but is entry 2, since the deleted and
  // never-used slots before it are passed over. The name bytes keep their padding of spaces to 8.
  // GAME's addresses 0x1800 and 0x1810 appear as 6144 and 6160.
  EXPECT_EQ(
      result.out,
      "{\"disk\": 1, \"offset\": 0, \"name\": \"FM7 DISK\", \"media\": \"2D\", \"mediaByte\": 0, "
      "\"writeProtected\": false, \"size\": " +
          std::to_string(run.imageBytes.size()) +
          ", \"layout\": \"fbasic\", \"container\": \"d88\", \"geometry\": \"40x2x16x256\"}\n"
          "{\"disk\": 1, \"entry\": 2, \"name\": \"prog\", \"nameBytes\": \"70726f6720202020\", "
          "\"attributes\": 0, \"track\": 5, \"sector\": 1, \"size\": 2816, \"kind\": \"basic\", "
          "\"ascii\": true, \"random\": false, \"type\": \"file\", \"damaged\": false, \"result\": "
          "\"listed\"}\n"
          "{\"disk\": 1, \"entry\": 3, \"name\": \"DATA\", \"nameBytes\": \"4441544120202020\", "
          "\"attributes\": 1, \"track\": 79, \"sector\": 1, \"size\": 11520, \"kind\": \"data\", "
          "\"ascii\": false, \"random\": true, \"type\": \"file\", \"damaged\": false, \"result\": "
          "\"listed\"}\n"
          "{\"disk\": 1, \"entry\": 13, \"name\": \"GAME\", \"nameBytes\": \"47414d4520202020\", "
          "\"attributes\": 2, \"track\": 19, \"sector\": 1, \"size\": 4096, \"kind\": \"machine\", "
          "\"ascii\": false, \"random\": false, \"loadAddress\": 6144, \"execAddress\": 6160, "
          "\"dataLength\": 3000, \"type\": \"file\", \"damaged\": false, \"result\": \"listed\"}\n"
          "{\"disk\": 1, \"entry\": 14, \"name\": \"EXACT\", \"nameBytes\": \"4558414354202020\", "
          "\"attributes\": 2, \"track\": 20, \"sector\": 1, \"size\": 256, \"kind\": \"machine\", "
          "\"ascii\": false, \"random\": false, \"loadAddress\": 24576, \"execAddress\": 24576, "
          "\"dataLength\": 246, \"type\": \"file\", \"damaged\": false, \"result\": \"listed\"}\n"
          "{\"disk\": 1, \"entry\": 15, \"name\": \"BIG\", \"nameBytes\": \"4249472020202020\", "
          "\"attributes\": 2, \"track\": 20, \"sector\": 9, \"size\": 2048, \"kind\": \"machine\", "
          "\"ascii\": false, \"random\": false, \"type\": \"file\", \"damaged\": false, "
          "\"result\": \"listed\"}\n"
          "{\"disk\": 1, \"entry\": 16, \"name\": \"NOTAIL\", \"nameBytes\": \"4e4f5441494c2020\", "
          "\"attributes\": 2, \"track\": 21, \"sector\": 1, \"size\": 256, \"kind\": \"machine\", "
          "\"ascii\": false, \"random\": false, \"type\": \"file\", \"damaged\": false, "
          "\"result\": \"listed\"}\n"
          "{\"disk\": 1, \"entry\": 17, \"name\": \"A B\", \"nameBytes\": \"4120422020202020\", "
          "\"attributes\": 7, \"track\": 21, \"sector\": 9, \"size\": 512, \"kind\": null, "
          "\"ascii\": false, \"random\": false, \"type\": \"file\", \"damaged\": false, "
          "\"result\": \"listed\"}\n");
}

TEST(FBasicRun, NamesAndOptions) {
  FBasicDisk disk;
  const Expected expected = fill(disk);
  // Both images come from the same disk, so one set of expected files serves for either; they
  // differ only in the disk name. The blocks below share this run's output folder and depend on
  // their order.
  fixture::UnpackRun run(fixture::build({disk.image("FM7"), disk.image("FM7 TWO")}), false);
  const std::string image = run.imagePath.string();
  const std::string katakana = "\xCC\xDF\xDB\xB8\xDE\xD7\xD1";
  {  // -u: half-width katakana, one byte a character; lower case kept either way
    // ASCII letters match in either case: PROG selects prog.
    const RunResult result =
        fixture::runTool({"-F", "fbasic", "-u", "-l", "-d", "1", image, "ﾌ*", "PROG"}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    // The katakana line is put together by hand because the name column is 12 characters wide
    // while each of these takes three bytes in UTF-8: 7 characters and 5 spaces, then the rest of
    // a line made for an empty name, from its 13th byte on.
    EXPECT_EQ(result.out, fixture::listingLine("prog", 5, 1, 2816) + "ﾌﾟﾛｸﾞﾗﾑ     " +
                              fixture::listingLine("", 8, 9, 256).substr(12));
    if (!fixture::toolIsWindows()) {  // which takes the bytes of an argument in its code page
      const RunResult bytes =
          fixture::runTool({"-F", "fbasic", "-l", "-d", "1", image, katakana, "prog"}, run.out);
      // Without -u the name is matched and printed as the raw bytes of the directory entry.
      EXPECT_EQ(bytes.status, 0) << bytes.err;
      EXPECT_EQ(bytes.out, fixture::listingLine("prog", 5, 1, 2816) +
                               fixture::listingLine(katakana, 8, 9, 256));
    }
  }
  {  // -L: each file's kind by its type, BASIC saved as ASCII apart
    const RunResult result = fixture::runTool(
        {"-F", "fbasic", "-L", "-l", "-d", "1", image, "MAIN", "prog", "DATA", "GAME", "A B"},
        run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    // The total is the sum of the listed sizes: 4096 + 2816 + 11520 + 4096 + 512 = 23040. The type
    // outside the three is shown as its number.
    EXPECT_EQ(result.out,
              "Disk 1 \"FM7\": D88, 2D, 40x2x16x256, fbasic\n"
              "     4096  -                 bas    MAIN\n"
              "     2816  -                 asc    prog\n"
              "    11520  -                 dat    DATA\n"
              "     4096  -                 bin    GAME\n"
              "      512  -                 0x07   A B\n"
              "5 files, 23040 bytes\n");
  }
  {  // -l writes nothing; -v names the layout
    const RunResult result = fixture::runTool({"-F", "fbasic", "-l", "-v", image}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("MEDIA:2D PROTECTED:no LAYOUT:fbasic NAME:FM7 TWO\n"),
              std::string::npos);
    // This holds only while every run before it in this test lists without writing; the next block
    // fills the folder.
    EXPECT_TRUE(fs::is_empty(run.out));
  }
  {  // -s -C: a folder per disk; -O: the bytes alone
    const RunResult result = fixture::runTool({"-F", "fbasic", "-s", "-C", "dest", image}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* number : {"01", "02"}) {
      EXPECT_EQ(fixture::portableNames(fixture::filesIn(run.out / "dest" / number)),
                fixture::portableNames(expected.files));
    }
    const RunResult piped =
        fixture::runTool({"-F", "fbasic", "-O", "-d", "2", image, "DATA"}, run.out);
    // The piped output must be the file's bytes and nothing more, so no listing line may be mixed
    // into it.
    const Bytes data = expected.files.at("DATA");
    EXPECT_EQ(piped.out, std::string(data.begin(), data.end()));
  }
  {  // -n keeps what exists
    // Replaces a file that the -s -C block above wrote, with bytes that differ from those on the
    // disk, so an overwrite would show. Keeping the file is no failure: the status stays 0.
    fixture::writeFile(run.out / "dest" / "02" / "DATA", Bytes{1, 2, 3});
    const RunResult result =
        fixture::runTool({"-F", "fbasic", "-n", "-s", "-C", "dest", image}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fixture::readFile(run.out / "dest" / "02" / "DATA"), (Bytes{1, 2, 3}));
  }
  {  // not F-BASIC: reported per image, the run goes on
    const RunResult result =
        fixture::runTool({"-F", "fbasic", "-l", "-v", D88_SAMPLE_IMAGE}, run.out);
    // Both disks of the image are named in the errors, so the first refusal does not end the run,
    // but the status is still 1.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "disk 1: no F-BASIC volume\ndisk 2: no F-BASIC volume\n");
    EXPECT_NE(result.out.find("LAYOUT:none"), std::string::npos);
  }
}

// The whole-disk options take the disk as it is, whatever the layout.
TEST(FBasicRun, WholeDisks) {
  FBasicDisk disk;
  fill(disk);
  const Bytes file = fixture::build({disk.image()});
  fixture::UnpackRun run(file, false);
  Bytes sectors;  // cylinder by cylinder, side 0 then side 1, R in order
  for (int c = 0; c < 40; ++c) {
    // Sectors 1 to 16 here are side 0 and 17 to 32 side 1, whatever R the image gives them. The
    // total is 40 * 32 * 256 = 327680 bytes, the SIZE expected below.
    for (int s = 1; s <= 32; ++s)
      sectors.insert(sectors.end(), disk.sector(c, s).begin(), disk.sector(c, s).end());
  }
  const RunResult raw =
      fixture::runTool({"-F", "fbasic", "--raw", run.imagePath.string()}, run.out);
  EXPECT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(raw.out, "01.img        CYLINDERS:40 HEADS:2 SECTORS:16 BYTES:256 SIZE:327680\n");
  EXPECT_EQ(fixture::readFile(run.out / "01.img"), sectors);
  const RunResult split =
      fixture::runTool({"-F", "fbasic", "--split", run.imagePath.string()}, run.out);
  EXPECT_EQ(split.status, 0) << split.err;
  // The image holds a single disk, so splitting it must give back the same file byte for byte.
  EXPECT_EQ(fixture::readFile(run.out / "01.d88"), file);
  const RunResult map =
      fixture::runTool({"-F", "fbasic", "--sectors", run.imagePath.string()}, run.out);
  EXPECT_EQ(map.status, 0) << map.err;
  // One line for each sector: 1280 in all.
  EXPECT_EQ(std::count(map.out.begin(), map.out.end(), '\n'), 40 * 32);
  // Track 3 is cylinder 1, side 1, and the length is in hexadecimal: 0100 is 256 bytes.
  EXPECT_NE(
      map.out.find("DISK:01 TRACK:03 C:01 H:01 R:10 N:01 LENGTH:0100 MFM normal  STATUS:00\n"),
      std::string::npos);
  EXPECT_EQ(map.out.find('!'), std::string::npos);
}

// Each case patches a volume that holds A (clusters 40, 41, 42, all used)
// and B (cluster 50, one sector).
TEST(FBasicRun, DamagedAndHostileVolumes) {
  // The patches are plain function pointers, so their lambdas cannot capture; each works on the
  // disk it is handed. A case that leaves out the last two fields expects no zeros in A.
  // Undamaged, A is 3 * 2048 = 6144 bytes.
  const struct {
    const char* what;
    void (*patch)(FBasicDisk&);
    std::string err;
    std::size_t sizeA;     // the bytes A keeps: its whole clusters before the break
    int zeroAt = -1;       // where bytes of A read as zeros,
    int zeroLength = 256;  // this many
  } cases[] = {
      {"a loop back to the first cluster", [](FBasicDisk& d) { d.setFat(41, 40); }, "A: damaged\n",
       4096},
      {"a loop onto itself", [](FBasicDisk& d) { d.setFat(40, 40); }, "A: damaged\n", 2048},
      {"a chain into a free cluster", [](FBasicDisk& d) { d.setFat(41, 60); }, "A: damaged\n",
       4096},
      {"a chain into a cluster reserved (0xFE)",
       [](FBasicDisk& d) {
         d.setFat(41, 60);
         d.setFat(60, 0xFE);
       },
       "A: damaged\n", 4096},
      {"a chain into a cluster reserved (0xFD)",
       [](FBasicDisk& d) {
         d.setFat(41, 60);
         d.setFat(60, 0xFD);
       },
       "A: damaged\n", 4096},
      {"a first cluster that is free", [](FBasicDisk& d) { d.setFat(40, 0xFF); }, "A: damaged\n",
       0},
      {"B shares A's last cluster", [](FBasicDisk& d) { d.setFat(50, 42); }, "", 6144},
      {"a missing sector is zeros",
       [](FBasicDisk& d) {
         // Cluster 41 is A's second, so it starts at byte 2048 of the file; its third sector is
         // 512 bytes further on.
         d.removeSector(FBasicDisk::clusterCylinder(41), FBasicDisk::clusterSector(41) + 2);
       },
       "A: damaged\n", 6144, 2048 + 512},
      {"a missing sector on side 1 is zeros",
       [](FBasicDisk& d) {
         d.removeSector(FBasicDisk::clusterCylinder(42), FBasicDisk::clusterSector(42) + 1);
       },
       "A: damaged\n", 6144, 4096 + 256},
      {"a short sector on side 1 is zeros past its bytes, not looked for at its other R",
       [](FBasicDisk& d) {
         // The first 100 bytes of the sector survive and the other 156 read as zeros, from byte
         // 4452 of A to the end of that sector at 4608.
         d.cutSector(FBasicDisk::clusterCylinder(42), FBasicDisk::clusterSector(42) + 1, 100);
       },
       "A: damaged\n", 6144, 4096 + 256 + 100, 156},
      {"one record of side 1 at its other R than the rest",
       [](FBasicDisk& d) {
         d.flipNumber(FBasicDisk::clusterCylinder(42), FBasicDisk::clusterSector(42) + 3);
       },
       "", 6144},
  };
  // Every case must give the same result under both numberings of side 1.
  for (const bool high : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (high ? ", side 1 at R 17-32" : ""));
      FBasicDisk disk(high);
      Bytes a = disk.addFile({"A", 1, false, 0, {40, 41, 42}, 8, {}}, 1);
      disk.addFile({"B", 1, false, 0, {50}, 1, {}}, 2);
      c.patch(disk);
      // The zeros go into the expected copy of A, not the disk; the comparison below then cuts
      // that copy to the bytes that A keeps.
      if (c.zeroAt >= 0) std::fill_n(a.begin() + c.zeroAt, c.zeroLength, 0);
      fixture::UnpackRun run(fixture::build({disk.image()}), false);
      const RunResult result = fixture::runTool({"-F", "fbasic", run.imagePath.string()}, run.out);
      // An expected error text also means status 1, so a case that gives none must succeed.
      EXPECT_EQ(result.status, c.err.empty() ? 0 : 1);
      EXPECT_EQ(result.err, c.err);
      EXPECT_EQ(fixture::readFile(run.out / "A"),
                Bytes(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(c.sizeA)));
      // Picked by the first letter of the case's label, so no other label may start with B. In
      // that case cluster 50 links on to 42 instead of ending: it counts whole, and A's full last
      // cluster follows, 4096 bytes in all.
      EXPECT_EQ(fixture::readFile(run.out / "B").size(), c.what[0] == 'B' ? 2048u + 2048u : 256u);
      EXPECT_TRUE(run.nothingOutside());
      EXPECT_EQ(fixture::readFile(run.imagePath), run.imageBytes);
    }
  }
  {  // a first cluster out of range: listed at 0, 0, written empty, damaged
    FBasicDisk disk;
    disk.addFile({"A", 1, false, 0, {40}, 8, {}}, 1);
    // Byte 11 is the type and byte 14 the first cluster; 152 is one past the last cluster, 151.
    disk.setSlot(0, Bytes{'A', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 1, 0, 0, 152});
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    const RunResult result = fixture::runTool({"-F", "fbasic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, fixture::listingLine("A", 0, 0, 0));
    EXPECT_EQ(result.err, "A: damaged\n");
    EXPECT_EQ(fixture::readFile(run.out / "A"), Bytes{});
  }
  {  // unsafe names are listed and never written
    FBasicDisk disk;
    disk.addFile({"..", 1, false, 0, {40}, 1, {}}, 1);
    disk.addFile({"../X", 1, false, 0, {41}, 1, {}}, 2);
    // A good file after the two refused ones shows that the run carries on past them.
    const Bytes e = disk.addFile({"E", 1, false, 0, {42}, 1, {}}, 3);
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    const RunResult result = fixture::runTool({"-F", "fbasic", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "..: not written: unsafe name\n../X: not written: unsafe name\n");
    EXPECT_EQ(run.outputs(), (std::map<std::string, Bytes>{{"E", e}}));
    EXPECT_TRUE(run.nothingOutside());
  }
}

// Disks that are no F-BASIC volume: -F fbasic reports each, -F auto reads
// them in the flat layout.
TEST(FBasicRun, NoVolume) {
  // Valid FAT bytes are links 0 to 151 (0x97), end marks 0xC0 to 0xC7, and 0xFD, 0xFE and 0xFF;
  // the cases take values just outside these ranges. One bad byte rejects the volume even in a
  // cluster that no file uses, such as 70. The ID of zeros is built by length, as a literal
  // starting with a zero byte would make an empty string.
  const struct {
    const char* what;
    void (*patch)(FBasicDisk&);
    int media;
    bool underFBasic;  // -F fbasic still reads it: only -F auto asks for the ID
  } cases[] = {
      {"a FAT byte between the clusters and the end marks (0x98)",
       [](FBasicDisk& d) { d.setFat(70, 0x98); }, 0, false},
      {"a FAT byte just below the end marks (0xBF)", [](FBasicDisk& d) { d.setFat(0, 0xBF); }, 0,
       false},
      {"a FAT byte just past the end marks (0xC8)", [](FBasicDisk& d) { d.setFat(151, 0xC8); }, 0,
       false},
      {"a FAT byte just below the reserved ones (0xFC)", [](FBasicDisk& d) { d.setFat(41, 0xFC); },
       0, false},
      {"no FAT sector", [](FBasicDisk& d) { d.removeSector(1, 1); }, 0, false},
      {"the media byte of a 2DD disk", [](FBasicDisk&) {}, 0x10, false},
      {"no ID", [](FBasicDisk& d) { d.setId(std::string(3, '\0')); }, 0, true},
      {"an ID of another system", [](FBasicDisk& d) { d.setId("SA "); }, 0, true},
      {"no ID sector", [](FBasicDisk& d) { d.removeSector(0, 3); }, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FBasicDisk disk;
    disk.addFile({"A", 1, false, 0, {40, 41}, 8, {}}, 1);
    c.patch(disk);
    fixture::UnpackRun run(fixture::build({disk.image("FM7", c.media)}), false);
    const RunResult result =
        fixture::runTool({"-F", "fbasic", "-l", run.imagePath.string()}, run.out);
    // The cases split here: a bad FAT or media byte stops -F fbasic, while a missing or foreign ID
    // does not, and A is then listed as usual, cluster 40 being track 24, sector 1.
    EXPECT_EQ(result.status, c.underFBasic ? 0 : 1);
    EXPECT_EQ(result.err, c.underFBasic ? "" : "disk 1: no F-BASIC volume\n");
    EXPECT_EQ(result.out, c.underFBasic ? fixture::listingLine("A", 24, 1, 4096) : "");
    const RunResult automatic =
        fixture::runTool({"-F", "auto", "-l", "-v", run.imagePath.string()}, run.out);
    // No flat directory either on a disk of 256-byte sectors: no file system, no failure.
    EXPECT_NE(automatic.out.find("LAYOUT:none"), std::string::npos);
    EXPECT_EQ(automatic.err, "disk 1: no file system found\n");
    // Finding nothing under auto is reported but is not a failure, unlike under -F fbasic, where
    // the status is 1.
    EXPECT_EQ(automatic.status, 0);
    EXPECT_TRUE(fs::is_empty(run.out));
  }
}

TEST(FBasicRun, AHintOnATerminal) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "a POSIX pseudo-terminal";
  FBasicDisk disk;
  disk.addFile({"A", 1, false, 0, {40}, 8, {}}, 1);
  FBasicDisk noId;
  // The second disk differs in its ID, which auto does not accept, so it must get no hint: the
  // expected text below has a line for disk 1 only.
  noId.setId("XYZ");
  fixture::UnpackRun run(fixture::build({disk.image(), noId.image()}), false);
  RunSetup terminal;
  // The tool must see a terminal on its error stream for this run, hence the setup and the other
  // run function.
  terminal.stderrTerminal = true;
  const RunResult hinted = fixture::runToolWith(terminal, {"-l", run.imagePath.string()}, run.out);
  EXPECT_EQ(hinted.status, 0);
  EXPECT_EQ(hinted.err, "disk 1: holds an F-BASIC volume; -F auto reads it\n");
}

// One file of every layout the tool knows: each image read in its own.
TEST(FBasicRun, AutoReadsEveryLayoutOfOneFile) {
  // Fails rather than skips, so a machine without mtools cannot pass by leaving the test out.
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  fixture::FormattedDisk flat(80);
  const Bytes flatFile = fixture::pattern(700, 3);
  flat.addFile("FLAT", "TXT", flatFile);
  fixture::MtoolsVolume fat(dir / "fat.raw", {80, 2, 9, 2});
  const Bytes fatFile = fixture::pattern(900, 4);
  fat.write("FAT.TXT", fatFile);
  // Stops here if mtools failed, before an image is made from the broken volume.
  ASSERT_TRUE(fat.ok());
  fixture::N88Disk n88(fixture::kN88_2D);
  const Bytes n88File = n88.addFile("N88", "BAS", {10, 11}, 4, 5);
  fixture::HuDisk hu(fixture::kHu2D);
  const Bytes huFile = hu.addFile({"HU", "BIN", 0x01, {5, 6}, 2, 5000}, 6);
  FBasicDisk fm;
  // The chain goes back from 7 to 2 and then on to 81, across both sides. The type is machine
  // language but no frame is supplied, and the file must still come out whole.
  const Bytes fmFile = fm.addFile({"FM", 2, false, 0, {7, 2, 81}, 3, {}}, 7);
  FBasicDisk high(true);
  high.setId("SYS");
  // Cluster 3 is on track 5, which is side 1, so the file's data lies wholly in the sectors
  // numbered 17 to 32.
  const Bytes highFile = high.addFile({"HIGH", 0, true, 0, {3}, 8, {}}, 8);
  // The order here sets the folder numbers 01 to 06 that the expected names below begin with.
  fixture::UnpackRun run(fixture::build({flat.image("FLAT"), fat.image("FAT"), n88.image("N88"),
                                         hu.image("HU"), fm.image("FM"), high.image("HIGH")}),
                         false);
  const RunResult result =
      fixture::runTool({"-F", "auto", "-s", "-v", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  for (const char* layout :
       {"LAYOUT:flat NAME:FLAT", "LAYOUT:fat NAME:FAT", "LAYOUT:n88basic NAME:N88",
        "LAYOUT:hubasic NAME:HU", "LAYOUT:fbasic NAME:FM", "LAYOUT:fbasic NAME:HIGH"}) {
    EXPECT_NE(result.out.find(layout), std::string::npos) << layout;
  }
  // Comparing the whole map also catches any extra file, such as one from a disk read in a second
  // layout.
  EXPECT_EQ(run.outputs(), (std::map<std::string, Bytes>{{"01/FLAT.TXT", flatFile},
                                                         {"02/FAT.TXT", fatFile},
                                                         {"03/N88.BAS", n88File},
                                                         {"04/HU.BIN", huFile},
                                                         {"05/FM", fmFile},
                                                         {"06/HIGH", highFile}}));
}

}  // namespace
