// d88pack end to end on the Disk BASICs and the flat layout: every layout and
// media made blank in every container and read back by d88unpack -F auto,
// files packed into each and read back with their bytes, names that do not
// fit and kinds a layout keeps no room for refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "d88_builder.h"
#include "run_tool.h"
#include "scratch.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

struct LayoutMedia {
  const char* layout;
  const char* media;
  std::size_t rawBytes;  // a headerless image's size
  bool headerlessKnown;  // d88unpack takes a headerless file of that size for a disk
};

// The Disk BASICs' and flat layout's media that d88pack writes.
// clang-format off
const LayoutMedia kCases[] = {
    {"hubasic",  "2d",  40 * 2 * 16 * 256, true},
    {"hubasic",  "2hd", 77 * 2 * 26 * 256, false},
    {"flat",     "2dd", 80 * 2 * 9 * 512,  true},
};
// clang-format on

RunResult unpack(const std::vector<std::string>& args, const fs::path& cwd) {
  return fixture::runTool(args, cwd);
}

TEST(DiskBasicPack, BlankDisksInEveryContainerReadBack) {
  for (const LayoutMedia& c : kCases) {
    for (const char* extension : {".d88", ".fdi", ".img"}) {
      SCOPED_TRACE(std::string(c.layout) + " " + c.media + " " + extension);
      if (std::string(extension) == ".img" && !c.headerlessKnown) continue;
      fixture::ScratchDir dir;
      const std::string image = std::string("blank") + extension;
      const RunResult made = fixture::runPack(
          {"-c", "-F", c.layout, std::string("--media=") + c.media, image}, dir.path());
      ASSERT_EQ(made.status, 0) << made.err;
      if (std::string(extension) == ".img") {
        EXPECT_EQ(fs::file_size(dir / image), c.rawBytes);
      }
      // A blank flat disk has no entry to prove itself by: it is read as -F flat.
      const bool flat = std::string(c.layout) == "flat";
      const RunResult read = unpack({"-F", flat ? "flat" : "auto", "-v", "-l", image}, dir.path());
      EXPECT_EQ(read.status, 0) << read.err;
      EXPECT_NE(read.out.find(std::string("LAYOUT:") + c.layout), std::string::npos) << read.out;
      EXPECT_EQ(read.out.find('\n'), read.out.size() - 1) << read.out;  // the disk's line alone
    }
  }
}

TEST(DiskBasicPack, FilesRoundTripThroughD88unpack) {
  for (const LayoutMedia& c : kCases) {
    const std::string layout = c.layout;
    for (const char* extension : {".d88", ".fdi", ".img"}) {
      SCOPED_TRACE(layout + " " + c.media + " " + extension);
      if (std::string(extension) == ".img" && !c.headerlessKnown) continue;
      fixture::ScratchDir dir;
      const Bytes game = fixture::pattern(5000, 1), readme = fixture::pattern(300, 2), empty;
      fixture::writeFile(dir / "game.bin", game);
      fixture::writeFile(dir / "readme", readme);
      fixture::writeFile(dir / "empty", empty);
      const std::string image = std::string("files") + extension;
      const RunResult made =
          fixture::runPack({"-c", "-F", c.layout, std::string("--media=") + c.media, image,
                            "game.bin", "readme", "empty", "game.bin=COPY"},
                           dir.path());
      ASSERT_EQ(made.status, 0) << made.err;
      const RunResult read = unpack({"-F", "auto", "-v", "-C", "out", image}, dir.path());
      ASSERT_EQ(read.status, 0) << read.err;
      EXPECT_NE(read.out.find("LAYOUT:" + layout), std::string::npos) << read.out;
      EXPECT_EQ(fixture::readFile(dir / "out" / "game.bin"), game);
      EXPECT_EQ(fixture::readFile(dir / "out" / "COPY"), game);
      EXPECT_EQ(fixture::readFile(dir / "out" / "readme"), readme);
      // A file of 0 bytes: Hu-BASIC makes one, the flat layout lists its entry only.
      EXPECT_EQ(fs::exists(dir / "out" / "empty"), layout == "hubasic");
      // Replaced, and deleted.
      fixture::writeFile(dir / "readme", game);
      ASSERT_EQ(fixture::runPack({image, "readme"}, dir.path()).status, 0);
      ASSERT_EQ(fixture::runPack({"--delete", image, "game.bin"}, dir.path()).status, 0);
      fs::remove_all(dir / "out");
      ASSERT_EQ(unpack({"-F", "auto", "-C", "out", image}, dir.path()).status, 0);
      EXPECT_FALSE(fs::exists(dir / "out" / "game.bin"));
      EXPECT_EQ(fixture::readFile(dir / "out" / "readme"), game);
      EXPECT_EQ(fixture::readFile(dir / "out" / "COPY"), game);
    }
  }
}

TEST(DiskBasicPack, NamesAndKindsALayoutCannotKeepAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"-F", "hubasic", "disk.d88", "game.bin=FOURTEENCHARSX"},
       "does not fit Hu-BASIC names (13.3)"},
      {{"-F", "hubasic", "disk.d88", "game.bin=\xEF\xBD\xA0"}, "Hu-BASIC names cannot store"},
      {{"-F", "hubasic", "--kind=bas", "--load=0x100", "disk.d88", "game.bin"}, "game.bin"},
      {{"-F", "flat", "disk.d88", "game.bin=A.EXTN"}, "does not fit flat names (8.3)"},
      {{"-F", "flat", "--kind=asc", "disk.d88", "game.bin"}, "game.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fixture::ScratchDir dir;
    fixture::writeFile(dir / "game.bin", fixture::pattern(100, 1));
    std::vector<std::string> args = {"-c"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult made = fixture::runPack(args, dir.path());
    EXPECT_EQ(made.status, 1);
    EXPECT_NE(made.err.find(c.message), std::string::npos) << made.err;
    EXPECT_FALSE(fs::exists(dir / "disk.d88"));
  }
}

}  // namespace
