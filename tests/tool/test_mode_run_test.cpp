// -t through the real executable: sound, cut and broken disks of every
// layout tested as extraction reads them, with nothing written; whole disks
// under -t; and -N, the NAME operands as an option.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fat_builder.h"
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

// One run on `image` (written as disk.d88) from an empty folder of its own;
// `files` is every file the run left there.
struct ToolRun {
  ToolRun(const Bytes& image, std::vector<std::string> args, bool withDestination = false) {
    fs::create_directory(cwd);
    fixture::writeFile(path, image);
    if (withDestination) {
      fs::create_directory(cwd / "dest");
      fixture::writeFile(cwd / "dest" / "KEEP", Bytes{1, 2, 3});
    }
    args.insert(args.begin(), path.string());
    result = fixture::runTool(args, cwd);
    files = fixture::filesIn(cwd);
    entries = static_cast<int>(
        std::distance(fs::recursive_directory_iterator(cwd), fs::recursive_directory_iterator()));
  }
  fixture::ScratchDir dir;
  fs::path path = dir / "disk.d88";
  fs::path cwd = dir / "cwd";
  RunResult result;
  std::map<std::string, Bytes> files;
  int entries = 0;  // files and folders below cwd
};

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A disk of some layout, sound, and the same disk with a broken chain (on the
// flat layout, which has no chains, a missing sector).
struct Layout {
  std::string what;
  std::string layout;  // for -F
  Bytes sound, broken;
};

// N88-BASIC: 10 PRINT 1, then the end link; the same line cut off.
const std::string kN88Program = std::string("\x0B\x80\x0A\x00\x91 1\x00\x00\x00", 11);
const std::string kN88Cut = std::string("\x10\x80\x0A\x00\x91 \"AB", 9);

void putN88(fixture::N88Disk& disk, int cluster, const std::string& content) {
  Bytes& sector = disk.sector(disk.clusterTrack(cluster), disk.clusterRecord(cluster));
  std::fill(sector.begin(), sector.end(), 0);
  std::copy(content.begin(), content.end(), sector.begin());
}

std::vector<Layout> layouts(const fs::path& scratch) {
  std::vector<Layout> all;
  {
    const auto make = [](bool broken) {
      fixture::FormattedDisk disk(80);
      disk.addFile("README", "TXT", fixture::pattern(3000, 1));
      const int start = disk.addFile("GAME", "BIN", fixture::pattern(20000, 2));
      if (broken) disk.removeSector(start + 3);
      return fixture::build({disk.image("FLAT")});
    };
    all.push_back({"the flat layout", "flat", make(false), make(true)});
  }
  if (fixture::haveMtools()) {
    fixture::MtoolsVolume volume(scratch / "fat", {80, 2, 9, 2});
    volume.makeFolder("GAMES");
    volume.write("README.TXT", fixture::pattern(3000, 1));
    volume.write("GAMES/PLAY.BIN", fixture::pattern(20000, 2));
    EXPECT_TRUE(volume.ok());
    fixture::FatBuilder broken({80, 2, 9, 2});
    const int games = broken.addFolder(0, "GAMES");
    broken.addFile(games, "PLAY    BIN", 20000);  // its chain broken at once
    all.push_back(
        {"FAT", "fat", fixture::build({volume.image()}), fixture::build({broken.image()})});
  }
  {
    const auto make = [](bool broken) {
      fixture::N88Disk disk(fixture::kN88_2D);
      disk.addFile("A", "BIN", {40, 41, 42}, 8, 1);
      disk.addFile("B", "BIN", {50}, 1, 2);
      disk.addFile("START", "", {10}, 1, 3, -1, 0x80);
      disk.addFile("CUT", "", {11}, 1, 4, -1, 0x80);
      putN88(disk, 10, kN88Program);
      putN88(disk, 11, std::string(256 - kN88Cut.size(), '\x01') + kN88Cut);
      if (broken) disk.setFat(41, 60);
      return fixture::build({disk.image("N88")});
    };
    all.push_back({"N88-BASIC", "n88basic", make(false), make(true)});
  }
  {
    const auto make = [](bool broken) {
      fixture::HuDisk disk(fixture::kHu2D);
      disk.addFile({"A", "BIN", 0x01, {10, 11, 12}, 8, 10000}, 1);
      disk.addFile({"B", "BIN", 0x01, {20}, 1, 100}, 2);
      if (broken) disk.setFat(11, 30);
      return fixture::build({disk.image("HU")});
    };
    all.push_back({"Hu-BASIC", "hubasic", make(false), make(true)});
  }
  {
    const auto make = [](bool broken) {
      fixture::FBasicDisk disk;
      disk.addFile({"A", 1, false, 0, {40, 41, 42}, 8, {}}, 1);
      disk.addFile({"B", 1, false, 0, {50}, 1, {}}, 2);
      if (broken) disk.setFat(41, 60);
      return fixture::build({disk.image("FM")});
    };
    all.push_back({"F-BASIC", "fbasic", make(false), make(true)});
  }
  return all;
}

// The first `fraction` of `bytes`: a D88 file cut short, within the first
// file's data on the flat and FAT layouts, before the directory of the others.
Bytes cut(const Bytes& bytes, double fraction) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                  static_cast<double>(bytes.size()) * fraction));
}

// Every layout sound, cut and broken: -t reports what extraction into an
// empty folder reports, exits as it does, prints its listing (-L and --json
// as they print, --json with each entry's true "damaged" and "tested" where
// extraction says "written") and writes nothing, not even the destination.
TEST(TestModeRun, ReadsAsExtractionAndWritesNothing) {
  fixture::ScratchDir scratch;
  for (const Layout& layout : layouts(scratch.path())) {
    const struct {
      const char* what;
      Bytes image;
      int status;
    } disks[] = {
        {"sound", layout.sound, 0},
        {"cut", cut(layout.sound, 0.03), 1},
        {"broken", layout.broken, 1},
    };
    for (const auto& disk : disks) {
      for (const std::vector<std::string>& options :
           std::vector<std::vector<std::string>>{{}, {"--text"}, {"-s", "-v"}, {"-u"}}) {
        SCOPED_TRACE(layout.what + ", " + disk.what + ", " + ::testing::PrintToString(options));
        std::vector<std::string> args = {"-F", layout.layout};
        args.insert(args.end(), options.begin(), options.end());
        const ToolRun extracted(disk.image, args);
        std::vector<std::string> testArgs = args;
        testArgs.insert(testArgs.end(), {"-t", "-C", "dest"});
        const ToolRun tested(disk.image, testArgs);
        // The sound N88-BASIC disk holds a program cut off: damaged as text.
        const bool asText = options.size() == 1 && options[0] == "--text";
        const int status = asText && layout.layout == "n88basic" ? 1 : disk.status;
        EXPECT_EQ(tested.result.status, status) << tested.result.err;
        EXPECT_EQ(tested.result.status, extracted.result.status);
        EXPECT_EQ(tested.result.err, extracted.result.err);
        EXPECT_EQ(tested.result.out, extracted.result.out);
        EXPECT_EQ(tested.entries, 0);
        EXPECT_TRUE(disk.status != 0 || !extracted.files.empty());

        args.push_back("--json");
        const ToolRun json(disk.image, args);
        testArgs.push_back("--json");
        const ToolRun testJson(disk.image, testArgs);
        EXPECT_EQ(testJson.result.out,
                  replaced(json.result.out, "\"result\": \"written\"", "\"result\": \"tested\""));
        EXPECT_EQ(testJson.result.err, json.result.err);
        EXPECT_EQ(testJson.entries, 0);
        if (std::string(disk.what) == "broken") {
          EXPECT_NE(testJson.result.out.find("\"damaged\": true"), std::string::npos);
        }

        // -L prints the long listing of the same entries; the reports are extraction's.
        args.back() = "-L";
        const ToolRun longListing(disk.image, args);
        testArgs.back() = "-L";
        const ToolRun testLong(disk.image, testArgs);
        EXPECT_EQ(testLong.result.out, longListing.result.out);
        EXPECT_EQ(testLong.result.err, extracted.result.err);
        EXPECT_EQ(testLong.result.status, status);
        EXPECT_EQ(testLong.entries, 0);
      }
    }
    // -l reads no file data: a broken chain lists as sound, and only -t finds
    // it (the Disk BASIC layouts measure each file by its chain, and find it so).
    if (layout.layout != "flat" && layout.layout != "fat") continue;
    const ToolRun listed(layout.broken, {"-F", layout.layout, "-l", "--json"});
    EXPECT_EQ(listed.result.status, 0) << layout.what;
    EXPECT_EQ(listed.result.out.find("\"damaged\": true"), std::string::npos) << layout.what;
  }
}

// --text under -t converts as extraction does: a program cut off is damaged
// as text only.
TEST(TestModeRun, TextIsConvertedWhenAsked) {
  fixture::ScratchDir scratch;
  const Layout n88 = layouts(scratch.path())[fixture::haveMtools() ? 2 : 1];
  ASSERT_EQ(n88.layout, "n88basic");
  const ToolRun plain(n88.sound, {"-F", "n88basic", "-t"});
  EXPECT_EQ(plain.result.status, 0) << plain.result.err;
  const ToolRun text(n88.sound, {"-F", "n88basic", "-t", "--text"});
  EXPECT_EQ(text.result.status, 1);
  EXPECT_EQ(text.result.err, "CUT: damaged\n");
  EXPECT_EQ(text.entries, 0);
}

// -t with -n reads every file, those already in the destination too, and
// leaves the destination as it was; -d and NAMEs select what is read.
TEST(TestModeRun, OtherOptionsSelectWhatIsRead) {
  fixture::ScratchDir scratch;
  const Layout flat = layouts(scratch.path())[0];
  {
    const ToolRun run(flat.broken, {"-t", "-n", "-C", "dest"}, true);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, "GAME.BIN: damaged\n");
    EXPECT_EQ(run.files, (std::map<std::string, Bytes>{{"dest/KEEP", Bytes{1, 2, 3}}}));
  }
  {  // the damaged file not selected: nothing damaged is read
    const ToolRun run(flat.broken, {"-t", "README.TXT"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.out, fixture::listingLine("README.TXT", 1, 6, 3000));
    const ToolRun byOption(flat.broken, {"-t", "-N", "README.TXT"});
    EXPECT_EQ(byOption.result.out, run.result.out);
    EXPECT_EQ(byOption.result.status, 0);
  }
  {  // names the folder rule refuses are reported as extraction reports them
    fixture::N88Disk disk(fixture::kN88_2D);
    disk.addFile("..", "", {40}, 1, 1);
    disk.addFile("C:D", "", {42}, 1, 3);
    disk.addFile("E", "", {43}, 3, 4);
    disk.removeSector(disk.clusterTrack(43), disk.clusterRecord(43));
    const ToolRun run(fixture::build({disk.image()}), {"-F", "n88basic", "-t", "--json"});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err,
              "..: not written: unsafe name\nC:D: not written: unsafe name\nE: damaged\n");
    EXPECT_EQ(
        fixture::jq("select(.entry) | .result + \" \" + (.damaged | tostring)", run.result.out),
        "unsafeName false\nunsafeName false\ntested true\n");
    EXPECT_EQ(run.entries, 0);
  }
  {  // a disk not in the file is reported as by extraction
    const ToolRun run(flat.sound, {"-t", "-d", "2"});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, "disk 2: not in the file\n");
    EXPECT_EQ(run.entries, 0);
  }
}

// Whole disks under -t: read as the whole-disk output reads them, reported
// as it reports them, nothing written.
TEST(TestModeRun, WholeDisksAreReadAndNotWritten) {
  fixture::ScratchDir scratch;
  const Layout flat = layouts(scratch.path())[0];
  const struct {
    const char* what;
    Bytes image;
    int status;
  } disks[] = {
      {"sound", flat.sound, 0},
      {"cut", cut(flat.sound, 0.03), 1},
      {"a sector missing", flat.broken, 1},
  };
  for (const auto& disk : disks) {
    for (const char* whole : {"--raw", "--split", "--fdi", "--sectors", "--tracks"}) {
      for (const bool json : {false, true}) {
        SCOPED_TRACE(std::string(disk.what) + ", " + whole + (json ? ", --json" : ""));
        std::vector<std::string> args = {whole, "-s"};
        if (json) args.push_back("--json");
        const ToolRun written(disk.image, args);
        args.insert(args.end(), {"-t", "-C", "dest"});
        const ToolRun tested(disk.image, args);
        EXPECT_EQ(tested.result.status, written.result.status);
        EXPECT_EQ(tested.result.err, written.result.err);
        EXPECT_EQ(tested.result.out, replaced(written.result.out, "\"result\": \"written\"",
                                              "\"result\": \"tested\""));
        EXPECT_EQ(tested.entries, 0);
        // A record missing is damage only to a disk written in order of its
        // geometry: a D88 file or a map of the records holds those there are.
        const bool geometric = std::string(whole) == "--raw" || std::string(whole) == "--fdi";
        if (geometric || disk.image != flat.broken) {
          EXPECT_EQ(tested.result.status, disk.status) << tested.result.err;
        }
      }
    }
  }
}

// -N selects as a NAME operand does, alone, repeated and beside operands;
// each that matches nothing is reported.
TEST(TestModeRun, NameOptionSelectsAsOperandsDo) {
  fixture::ScratchDir scratch;
  fixture::FormattedDisk disk(80);
  disk.addFile("README", "TXT", fixture::pattern(300, 1));
  disk.addFile("GAME", "BIN", fixture::pattern(2000, 2));
  disk.addFile("DATA", "DAT", fixture::pattern(500, 3));
  const Bytes image = fixture::build({disk.image("FLAT")});
  const struct {
    std::vector<std::string> byOption, byOperand;
  } cases[] = {
      {{"-N", "*.TXT"}, {"*.TXT"}},
      {{"--name=g*", "-N", "DATA.DAT"}, {"g*", "DATA.DAT"}},
      {{"-N", "*.TXT", "DATA.DAT"}, {"*.TXT", "DATA.DAT"}},
      {{"-NNONE", "README.TXT"}, {"NONE", "README.TXT"}},
      {{"--name", "GAME.BIN", "--", "-N"}, {"--", "GAME.BIN", "-N"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.byOption));
    fixture::UnpackRun byOption(image, false);
    std::vector<std::string> optionArgs = c.byOption;
    optionArgs.insert(optionArgs.begin(), byOption.imagePath.string());
    const RunResult option = fixture::runTool(optionArgs, byOption.out);
    fixture::UnpackRun byOperand(image, false);
    std::vector<std::string> operandArgs = c.byOperand;
    operandArgs.insert(operandArgs.begin(), byOperand.imagePath.string());
    const RunResult operand = fixture::runTool(operandArgs, byOperand.out);
    EXPECT_EQ(option.status, operand.status);
    EXPECT_EQ(option.out, operand.out);
    EXPECT_EQ(option.err, operand.err);
    EXPECT_EQ(byOption.outputs(), byOperand.outputs());
    EXPECT_FALSE(byOption.outputs().empty());
  }
}

}  // namespace
