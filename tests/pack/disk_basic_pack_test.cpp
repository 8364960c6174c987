// d88pack end to end on the Disk BASICs and the flat layout: every layout and
// media made blank in every container and read back by d88unpack -F auto,
// files packed into each and read back with their bytes, names that do not
// fit and kinds a layout keeps no room for refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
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
  bool wholeSectors;     // d88unpack gives a file to the end of its last sector
};

// The Disk BASICs' and flat layout's media that d88pack writes.
// clang-format off
const LayoutMedia kCases[] = {
    {"n88basic", "2d",  40 * 2 * 16 * 256, true},
    {"n88basic", "1d",  40 * 1 * 16 * 256, true},
    {"n88basic", "2dd", 80 * 2 * 16 * 256, true},
    {"n88basic", "2hd", 77 * 2 * 26 * 256, true},
    {"hubasic",  "2d",  40 * 2 * 16 * 256, false},
    {"hubasic",  "2hd", 77 * 2 * 26 * 256, false},
    {"fbasic",   "2d",  40 * 2 * 16 * 256, true},
    {"flat",     "2dd", 80 * 2 * 9 * 512,  false},
};
// clang-format on

// What d88unpack gives of a file of `bytes` stored as they are: the bytes,
// or where the layout stores whole sectors, zeros to the end of the last
// sector (one sector of zeros for a file of none).
Bytes readBackOf(Bytes bytes, bool wholeSectors) {
  if (wholeSectors) bytes.resize(bytes.empty() ? 256 : (bytes.size() + 255) / 256 * 256, 0);
  return bytes;
}

RunResult unpack(const std::vector<std::string>& args, const fs::path& cwd) {
  return fixture::runTool(args, cwd);
}

TEST(DiskBasicPack, BlankDisksInEveryContainerReadBack) {
  for (const LayoutMedia& c : kCases) {
    for (const char* extension : {".d88", ".fdi", ".img"}) {
      SCOPED_TRACE(std::string(c.layout) + " " + c.media + " " + extension);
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
      const Bytes gameBack = readBackOf(game, c.wholeSectors);
      EXPECT_EQ(fixture::readFile(dir / "out" / "game.bin"), gameBack);
      EXPECT_EQ(fixture::readFile(dir / "out" / "COPY"), gameBack);
      EXPECT_EQ(fixture::readFile(dir / "out" / "readme"), readBackOf(readme, c.wholeSectors));
      // A file of 0 bytes: Hu-BASIC makes one, N88-BASIC and F-BASIC one of
      // its sector, the flat layout lists its entry only.
      EXPECT_EQ(fs::exists(dir / "out" / "empty"), layout != "flat");
      if (layout != "flat") {
        EXPECT_EQ(fixture::readFile(dir / "out" / "empty"), readBackOf(empty, c.wholeSectors));
      }
      // Replaced, and deleted.
      fixture::writeFile(dir / "readme", game);
      ASSERT_EQ(fixture::runPack({image, "readme"}, dir.path()).status, 0);
      ASSERT_EQ(fixture::runPack({"--delete", image, "game.bin"}, dir.path()).status, 0);
      fs::remove_all(dir / "out");
      ASSERT_EQ(unpack({"-F", "auto", "-C", "out", image}, dir.path()).status, 0);
      EXPECT_FALSE(fs::exists(dir / "out" / "game.bin"));
      EXPECT_EQ(fixture::readFile(dir / "out" / "readme"), gameBack);
      EXPECT_EQ(fixture::readFile(dir / "out" / "COPY"), gameBack);
    }
  }
}

// --kind=asc stores a text as the dialect's ASCII file, and d88unpack --text
// gives the text back; without --text it comes back as stored (CR LF, the
// end mark 0x1A, zeros to the end of the sector where the layout keeps
// whole sectors). Load addresses come back in the layout's own place:
// N88-BASIC's 4-byte header, F-BASIC's machine-language frame.
TEST(DiskBasicPack, KindsAndAddressesComeBackAsStored) {
  const std::string text = "10 PRINT \"HI\"\r\n20 END\n";
  const std::string lf = "10 PRINT \"HI\"\n20 END\n";
  const std::string crlf = "10 PRINT \"HI\"\r\n20 END\r\n";
  const Bytes code = fixture::pattern(300, 3);
  auto bytesOf = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  auto joined = [](Bytes head, const Bytes& body, const Bytes& tail) {
    head.insert(head.end(), body.begin(), body.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    const char* layout;
    std::vector<std::string> options;
    Bytes source;
    bool text;  // read back with --text
    Bytes back;
  };
  const Case cases[] = {
      {"n88basic", {"--kind=asc"}, bytesOf(text), true, bytesOf(lf)},
      {"hubasic", {"--kind=asc"}, bytesOf(text), true, bytesOf(lf)},
      {"n88basic",
       {"--kind=asc"},
       bytesOf(text),
       false,
       readBackOf(joined(bytesOf(crlf), {0x1A}, {}), true)},
      {"hubasic", {"--kind=asc"}, bytesOf(text), false, bytesOf(crlf)},
      {"fbasic", {"--kind=asc"}, bytesOf(text), true, bytesOf(lf)},
      {"fbasic",
       {"--kind=asc"},
       bytesOf(text),
       false,
       readBackOf(joined(bytesOf(crlf), {0x1A}, {}), true)},
      {"n88basic",
       {"--load=0x9000"},
       code,
       false,
       readBackOf(joined({0x00, 0x90, 0x2C, 0x91}, code, {}), true)},
      {"fbasic",
       {"--load=0x9000", "--exec=0x9010"},
       code,
       false,
       readBackOf(joined({0x00, 0x01, 0x2C, 0x90, 0x00}, code, {0xFF, 0x00, 0x00, 0x90, 0x10}),
                  true)},
      {"hubasic", {"--load=0x9000"}, code, false, code},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.options[0] + (c.text ? " --text" : ""));
    fixture::ScratchDir dir;
    fixture::writeFile(dir / "source", c.source);
    std::vector<std::string> args = {"-c", "-F", c.layout};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"disk.d88", "source=FILE"});
    const RunResult made = fixture::runPack(args, dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<std::string> read = {"-F", "auto", "-C", "out", "disk.d88"};
    if (c.text) read.insert(read.begin(), "--text");
    const RunResult got = unpack(read, dir.path());
    ASSERT_EQ(got.status, 0) << got.err;
    const fs::path out =
        fs::exists(dir / "out" / "FILE.txt") ? dir / "out" / "FILE.txt" : dir / "out" / "FILE";
    EXPECT_EQ(fixture::readFile(out), c.back);
  }
}

// An F-BASIC ASCII file made by --kind=asc (each LF not after a CR as CR LF,
// the end mark 0x1A unless the text ends with one) comes back under --text
// as its text up to the first 0x1A, each CR LF as LF: a text that holds
// neither comes back whole, any other as that rule makes it.
TEST(DiskBasicPack, FBasicAsciiFilesComeBackAsText) {
  struct Case {
    std::string source, back;
  };
  const std::string wide = std::string(4095, 'x') + "\ny";  // its CR LF across the text's pieces
  const Case cases[] = {
      {"10 PRINT\n20 END\n", "10 PRINT\n20 END\n"},
      {"10 PRINT\n20 END", "10 PRINT\n20 END"},
      {"", ""},
      {"A\rB\r", "A\rB\r"},
      {"\xB1\xB2\x7F\t\n", "\xB1\xB2\x7F\t\n"},
      {wide, wide},
      {"10 PRINT\r\n20 END\r\n", "10 PRINT\n20 END\n"},
      {"10 PRINT\r\n20 END", "10 PRINT\n20 END"},
      {"A\r\nB\nC\r\r\n", "A\nB\nC\r\n"},
      {"A\n\x1A", "A\n"},
      {"A\n\x1A"
       "B\n",
       "A\n"},
      {"A\r\x1A"
       "B\r\n",
       "A\r"},
  };
  fixture::ScratchDir dir;
  std::vector<std::string> args = {"-c", "-F", "fbasic", "--kind=asc", "disk.d88"};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const std::string source = "t" + std::to_string(k);
    fixture::writeFile(dir / source, Bytes(cases[k].source.begin(), cases[k].source.end()));
    args.push_back(source + "=T" + std::to_string(k));
  }
  const RunResult made = fixture::runPack(args, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const RunResult read = unpack({"-F", "fbasic", "--text", "-C", "out", "disk.d88"}, dir.path());
  ASSERT_EQ(read.status, 0) << read.err;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    const Bytes back = fixture::readFile(dir / "out" / ("T" + std::to_string(k) + ".txt"));
    EXPECT_EQ(std::string(back.begin(), back.end()), cases[k].back);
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
      {{"-F", "n88basic", "disk.d88", "game.bin=SEVENCH"}, "does not fit N88-BASIC names (6.3)"},
      {{"-F", "n88basic", "disk.d88", "game.bin=A.EXTN"}, "does not fit N88-BASIC names (6.3)"},
      {{"-F", "n88basic", "--load=0x100", "--exec=0x100", "disk.d88", "game.bin"}, "game.bin"},
      {{"-F", "n88basic", "--load=0xFFF0", "disk.d88", "game.bin"}, "game.bin"},
      {{"-F", "fbasic", "disk.d88", "game.bin=NINECHARS"}, "does not fit F-BASIC names (8)"},
      {{"-F", "fbasic", "--exec=0x100", "disk.d88", "game.bin"}, "game.bin"},
      {{"-F", "fbasic", "--kind=asc", "--load=0x100", "disk.d88", "game.bin"}, "game.bin"},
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
