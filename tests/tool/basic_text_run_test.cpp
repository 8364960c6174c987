// --text through the real executable: N88-BASIC and Hu-BASIC disks built by
// the fixture builder, their programs and ASCII files written as text beside
// machine code written as stored, with -O, -n, -s, -l, -u, NAME operands and
// --json, and a damaged program.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container_files.h"
#include "fbasic_disk.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// N88-BASIC: 10 PRINT "ｱ":GOTO 10 / 20 END, then the end link.
const std::string kN88Program =
    std::string("\x10\x80\x0A\x00\x91 \"\xB1\":\x89 \x0E\x0A\x00\x00", 16) +
    std::string("\x18\x80\x14\x00\x81\x00\x00\x00", 8);
const std::string kN88Listing = "10 PRINT \"\xB1\":GOTO 10\n20 END\n";
const std::string kN88ListingUtf8 = "10 PRINT \"\xEF\xBD\xB1\":GOTO 10\n20 END\n";
// The same line cut off before its end.
const std::string kN88Cut = std::string("\x10\x80\x0A\x00\x91 \"AB", 9);

// Hu-BASIC: 10 PRINT 1 / 20 END, then the end length.
const std::string kHuProgram = std::string("\x08\x00\x0A\x00\x8F\x20\x02\x00", 8) +
                               std::string("\x06\x00\x14\x00\x98\x00\x00\x00", 8);
const std::string kHuListing = "10 PRINT 1\n20 END\n";

const std::string kAscii = "10 PRINT\r\n20 END\r\n\x1A";
const std::string kAsciiText = "10 PRINT\n20 END\n";

// Puts `content` at the start of the file's first sector, zeros after it.
void putN88(fixture::N88Disk& disk, int cluster, const std::string& content) {
  Bytes& sector = disk.sector(disk.clusterTrack(cluster), disk.clusterRecord(cluster));
  std::fill(sector.begin(), sector.end(), 0);
  std::copy(content.begin(), content.end(), sector.begin());
}

// START (a program), NOTE.TXT (ASCII), CODE.BIN (machine code), CUT (a
// program cut off).
struct N88Image {
  Bytes image;
  Bytes code;           // CODE.BIN as stored
  fixture::Image disk;  // the one disk the image holds
};
N88Image n88Image() {
  fixture::N88Disk disk(fixture::kN88_2D);
  disk.addFile("START", "", {10}, 1, 1, 0, 0x80);
  disk.addFile("NOTE", "TXT", {11}, 1, 2, 1, 0x00);
  N88Image made;
  made.code = disk.addFile("CODE", "BIN", {12}, 1, 3, 2, 0x01);
  disk.addFile("CUT", "", {13}, 1, 4, 3, 0x80);
  putN88(disk, 10, kN88Program);
  putN88(disk, 11, kAscii);
  putN88(disk, 13, std::string(256 - kN88Cut.size(), '\x01') + kN88Cut);
  made.disk = disk.image("N88");
  made.image = fixture::build({made.disk});
  return made;
}

TEST(BasicTextRun, N88ProgramsAndAsciiFilesAsText) {
  const N88Image made = n88Image();
  fixture::UnpackRun run(made.image, false);
  const std::string image = run.imagePath.string();
  const RunResult plain = fixture::runTool({"-F", "n88basic", "-l", image}, run.out);
  {  // the listing is the same; programs and ASCII files become NAME.txt
    const RunResult result = fixture::runTool({"-F", "n88basic", "--text", image}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "CUT: damaged\n");
    EXPECT_EQ(result.out, plain.out);
    const auto files = run.outputs();
    EXPECT_EQ(files.size(), 4u);
    EXPECT_EQ(files.at("START.txt"), bytesOf(kN88Listing));
    EXPECT_EQ(files.at("NOTE.TXT.txt"), bytesOf(kAsciiText));
    EXPECT_EQ(files.at("CODE.BIN"), made.code);
    // What was listed is written: the first line, then the garbage as a line.
    ASSERT_EQ(files.count("CUT.txt"), 1u);
    EXPECT_EQ(files.at("CUT.txt").back(), '\n');
  }
  {  // -n keeps what is there, under the text's name
    fixture::writeFile(run.out / "START.txt", bytesOf("mine"));
    const RunResult result =
        fixture::runTool({"-F", "n88basic", "--text", "-n", image, "START"}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fixture::readFile(run.out / "START.txt"), bytesOf("mine"));
  }
  {  // -O: the listing to standard output, and nothing else
    const RunResult result =
        fixture::runTool({"-F", "n88basic", "--text", "-O", image, "START", "NOTE.TXT"}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kN88Listing + kAsciiText);
  }
  {  // -u decodes the text's katakana
    const RunResult result =
        fixture::runTool({"-F", "n88basic", "--text", "-u", "-O", image, "START"}, run.out);
    EXPECT_EQ(result.out, kN88ListingUtf8);
  }
  {  // without --text: as stored
    const RunResult result = fixture::runTool({"-F", "n88basic", "-O", image, "START"}, run.out);
    EXPECT_EQ(result.out.substr(0, kN88Program.size()), kN88Program);
    EXPECT_EQ(result.out.size(), 256u);
  }
  {  // -l is unchanged
    const RunResult result = fixture::runTool({"-F", "n88basic", "--text", "-l", image}, run.out);
    EXPECT_EQ(result.out, plain.out);
    const RunResult json =
        fixture::runTool({"-F", "n88basic", "--text", "-l", "--json", image}, run.out);
    EXPECT_EQ(json.out.find("\"text\""), std::string::npos);
  }
}

TEST(BasicTextRun, PerDiskAndJson) {
  const N88Image made = n88Image();
  fixture::UnpackRun run(made.image, false);
  const std::string image = run.imagePath.string();
  {
    const RunResult result =
        fixture::runTool({"-F", "n88basic", "--text", "-s", image, "START", "CODE.BIN"}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    const auto files = run.outputs();
    EXPECT_EQ(files, (std::map<std::string, Bytes>{{"01/START.txt", bytesOf(kN88Listing)},
                                                   {"01/CODE.BIN", made.code}}));
  }
  {
    const RunResult result = fixture::runTool(
        {"-F", "n88basic", "--text", "--json", "-C", "j", image, "START", "CODE.BIN"}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string start = result.out.substr(result.out.find("\"name\": \"START\""));
    EXPECT_NE(start.find("\"damaged\": false, \"text\": true, \"textName\": \"START.txt\", "
                         "\"result\": \"written\"}"),
              std::string::npos)
        << start;
    const std::string code = result.out.substr(result.out.find("\"name\": \"CODE.BIN\""));
    EXPECT_EQ(code.find("\"text\""), std::string::npos) << code;
    EXPECT_EQ(fixture::readFile(run.out / "j" / "START.txt"), bytesOf(kN88Listing));
  }
}

// GAME.BAS (a program), README (ASCII), CODE.BIN (machine code), CUT.BAS (a
// program cut off by its size).
struct HuImage {
  fixture::Image disk;
  Bytes code;  // CODE.BIN as stored
};
HuImage huImage() {
  fixture::HuDisk disk(fixture::kHu2D);
  disk.addFile({"GAME", "BAS", 0x02, {10}, 1, static_cast<std::uint16_t>(kHuProgram.size())}, 1);
  disk.addFile({"README", "", 0x04, {11}, 1, static_cast<std::uint16_t>(kAscii.size())}, 2);
  HuImage made;
  made.code = disk.addFile({"CODE", "BIN", 0x01, {12}, 1, 100}, 3);
  disk.addFile({"CUT", "BAS", 0x02, {13}, 1, 10}, 4);
  const auto put = [&](int cluster, const std::string& content) {
    Bytes& sector = disk.sector(16 * cluster);
    std::copy(content.begin(), content.end(), sector.begin());
  };
  put(10, kHuProgram);
  put(11, kAscii);
  put(13, kHuProgram.substr(0, 10));
  made.disk = disk.image("X1");
  return made;
}

TEST(BasicTextRun, HuBasicProgramsAndAsciiFilesAsText) {
  const HuImage made = huImage();
  fixture::UnpackRun run(fixture::build({made.disk}), false);
  const std::string image = run.imagePath.string();
  const RunResult result = fixture::runTool({"-F", "hubasic", "--text", image}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "CUT.BAS: damaged\n");
  EXPECT_EQ(run.outputs(),
            (std::map<std::string, Bytes>{{"GAME.BAS.txt", bytesOf(kHuListing)},
                                          {"README.txt", bytesOf(kAsciiText)},
                                          {"CODE.BIN", made.code},
                                          {"CUT.BAS.txt", bytesOf("10 PRINT 1\n")}}));
  const RunResult out =
      fixture::runTool({"-F", "auto", "--text", "-O", image, "GAME.BAS"}, run.out);
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, kHuListing);
}

// A damaged program on standard output: what was listed is written, the
// entry is reported by its own name, and JSON marks it damaged and as text.
TEST(BasicTextRun, DamagedProgramsOnStandardOutputAndInJson) {
  const HuImage made = huImage();
  fixture::UnpackRun run(fixture::build({made.disk}), false);
  const std::string image = run.imagePath.string();
  const RunResult out =
      fixture::runTool({"-F", "hubasic", "--text", "-O", image, "CUT.BAS"}, run.out);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, "CUT.BAS: damaged\n");
  EXPECT_EQ(out.out, "10 PRINT 1\n");
  const RunResult json =
      fixture::runTool({"-F", "hubasic", "--text", "--json", image, "CUT.BAS"}, run.out);
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.err, "CUT.BAS: damaged\n");
  EXPECT_NE(json.out.find("\"damaged\": true, \"text\": true, \"textName\": \"CUT.BAS.txt\", "
                          "\"result\": \"written\"}"),
            std::string::npos)
      << json.out;
  EXPECT_EQ(fixture::readFile(run.out / "CUT.BAS.txt"), bytesOf("10 PRINT 1\n"));
}

// An existing listing is replaced whole, even by a shorter one; a file named
// as the program itself is no output of --text and stays as it is.
TEST(BasicTextRun, ReplacesAListingAndLeavesTheProgramsName) {
  fixture::UnpackRun run(n88Image().image, false);
  const std::string image = run.imagePath.string();
  fs::create_directory(run.out);
  const Bytes old = bytesOf(std::string(3 * kN88Listing.size(), 'x'));
  fixture::writeFile(run.out / "START.txt", old);
  fixture::writeFile(run.out / "START", bytesOf("mine"));
  const RunResult result = fixture::runTool({"-F", "n88basic", "--text", image, "START"}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(run.outputs(), (std::map<std::string, Bytes>{{"START.txt", bytesOf(kN88Listing)},
                                                         {"START", bytesOf("mine")}}));
}

// Any container holding the volumes lists their programs as from D88.
TEST(BasicTextRun, EveryContainerListsAlike) {
  const N88Image n88 = n88Image();
  const HuImage hubasic = huImage();
  const struct {
    const char* what;
    const fixture::Image& disk;
    int cylinders, heads, sectors;
  } volumes[] = {
      {"N88-BASIC", n88.disk, fixture::kN88_2D.cylinders, fixture::kN88_2D.sides,
       fixture::kN88_2D.sectorsPerTrack},
      {"Hu-BASIC", hubasic.disk, fixture::kHu2D.cylinders, 2, fixture::kHu2D.sectorsPerTrack}};
  for (const auto& v : volumes) {
    const Bytes raw = fixture::rawOf(v.disk);
    const struct {
      const char* container;
      Bytes bytes;
    } containers[] = {
        {"raw", raw},
        {"fdi", fixture::fdiOf(raw, v.cylinders, v.heads, v.sectors, 256)},
        {"nfd", fixture::nfdOf(v.disk)},
    };
    fixture::UnpackRun reference(fixture::build({v.disk}), false);
    const RunResult expected =
        fixture::runTool({"-F", "auto", "--text", reference.imagePath.string()}, reference.out);
    ASSERT_EQ(expected.status, 1);  // CUT is damaged
    ASSERT_FALSE(reference.outputs().empty());
    for (const auto& c : containers) {
      SCOPED_TRACE(std::string(v.what) + " in " + c.container);
      fixture::UnpackRun run(c.bytes, false);
      const RunResult result =
          fixture::runTool({"-F", "auto", "--text", run.imagePath.string()}, run.out);
      EXPECT_EQ(result.status, expected.status);
      EXPECT_EQ(result.out, expected.out);
      EXPECT_EQ(result.err, expected.err);
      EXPECT_EQ(run.outputs(), reference.outputs());
    }
  }
}

// The flat and FAT layouts hold no file --text converts, nor do F-BASIC's
// tokenized programs and machine code: every such file, BASIC programs and
// text files too, is written as without it.
TEST(BasicTextRun, OtherLayoutsAreWrittenAsStored) {
  fixture::ScratchDir scratch;
  std::vector<std::pair<std::string, Bytes>> images;
  fixture::FormattedDisk flat(80);
  flat.addFile("README", "TXT", bytesOf(kAscii));
  flat.addFile("START", "", bytesOf(kN88Program));
  images.emplace_back("flat", fixture::build({flat.image()}));
  fixture::FBasicDisk fm7;
  fixture::FBasicFile program;
  program.name = "PROG";
  program.clusters = {3};
  program.head = bytesOf(kN88Program);
  fm7.addFile(program, 7);
  fixture::FBasicFile text;
  text.name = "NOTE";
  text.type = 2;  // machine code, its bytes text
  text.clusters = {4};
  text.head = bytesOf(kAscii);
  fm7.addFile(text, 8);
  images.emplace_back("fbasic", fixture::build({fm7.image()}));
  if (fixture::haveMtools()) {
    fixture::MtoolsVolume volume(scratch / "fat", {80, 2, 9, 2});
    volume.write("README.TXT", bytesOf(kAscii));
    volume.write("START.BAS", bytesOf(kN88Program));
    EXPECT_TRUE(volume.ok());
    images.emplace_back("fat", fixture::build({volume.image()}));
  }
  for (const auto& [layout, bytes] : images) {
    SCOPED_TRACE(layout);
    fixture::UnpackRun plain(bytes, false), text(bytes, false);
    const RunResult reference =
        fixture::runTool({"-F", layout, plain.imagePath.string()}, plain.out);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_EQ(plain.outputs().size(), 2u);
    const RunResult result =
        fixture::runTool({"-F", layout, "--text", text.imagePath.string()}, text.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, reference.out);
    EXPECT_EQ(text.outputs(), plain.outputs());
  }
}

// A program of 100 KiB whose listing is about twice as long: written across
// many pieces, into a file and to standard output alike, line for line.
TEST(BasicTextRun, ALongProgramListsWhole) {
  fixture::N88Disk disk(fixture::kN88_2D);
  std::vector<int> clusters;
  for (int k = 0; k < 50; ++k) clusters.push_back(k);
  disk.addFile("LONG", "", clusters, disk.kind.sectorsPerCluster, 1, 0, 0x80);
  std::string program, listing;
  const std::size_t size =
      clusters.size() * static_cast<std::size_t>(disk.kind.sectorsPerCluster) * 256;
  for (unsigned number = 1; program.size() + 13 + 2 <= size; ++number) {
    program += std::string("\x01\x80", 2) + static_cast<char>(number & 0xFF) +
               static_cast<char>(number >> 8) + "\xB9:\x91 \"AB\"" + std::string(1, '\0');
    listing += std::to_string(number) + " RANDOMIZE:PRINT \"AB\"\n";
  }
  program += std::string(size - program.size(), '\0');  // the end link, then zeros
  disk.fillChain(clusters, Bytes(program.begin(), program.end()));
  ASSERT_GT(listing.size(), 2 * program.size() - program.size() / 4);
  fixture::UnpackRun run(fixture::build({disk.image()}), false);
  const std::string image = run.imagePath.string();
  const RunResult result = fixture::runTool({"-F", "n88basic", "--text", image}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(run.outputs(), (std::map<std::string, Bytes>{{"LONG.txt", bytesOf(listing)}}));
  const RunResult out = fixture::runTool({"-F", "n88basic", "--text", "-O", image}, run.out);
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_TRUE(out.out == listing) << out.out.size() << " bytes, not " << listing.size();
}

TEST(BasicTextRun, WholeDisksRefuseText) {
  fixture::UnpackRun run(n88Image().image, false);
  const RunResult result = fixture::runTool({"--text", "--raw", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "d88unpack: --text cannot be used with --raw\nTry 'd88unpack --help'.\n");
  EXPECT_TRUE(run.outputs().empty());
}

}  // namespace
