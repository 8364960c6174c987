// What a run writes is bounded by the bytes of the file it reads, whatever
// the image claims: counted in bytes written, under every output.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "expected_messages.h"
#include "formatted_disk.h"
#include "n88_disk.h"
#include "run_tool.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;

std::uint64_t bytesIn(const std::map<std::string, Bytes>& files) {
  std::uint64_t total = 0;
  for (const auto& [name, bytes] : files) total += bytes.size();
  return total;
}

// A flat directory of 112 files that all name the same 10 sectors.
Bytes sharedFlatFiles() {
  fixture::FormattedDisk disk(1);
  for (int k = 0; k < 112; ++k) {
    char base[8];
    std::snprintf(base, sizeof base, "F%03d", k);
    disk.setEntry(k, fixture::Entry{base, "", 0, 0, 5000});
  }
  return fixture::build({disk.image()});
}

// Sectors of 16 KiB (size code 7) that hold no byte, on 80 tracks, under a
// header that claims a disk of 1 GiB: the raw image would be 20 MiB of zeros.
// Of size code 3, as an FDI file may hold them, 1.25 MiB.
Bytes hollowDisk(std::uint8_t sizeCode = 7) {
  fixture::Image hollow;
  for (int t = 0; t < 80; ++t) {
    for (int r = 1; r <= 16; ++r) {
      hollow.tracks[t].records.push_back(fixture::record(static_cast<std::uint8_t>(t / 2),
                                                         static_cast<std::uint8_t>(t % 2),
                                                         static_cast<std::uint8_t>(r), sizeCode, Bytes()));
    }
  }
  hollow.diskSize = 0x40000000u;
  return fixture::build({hollow});
}

// One image, then a header of disk size 0 that indexing meets 63 times.
Bytes repeatedHeader() {
  fixture::Image first;
  fixture::Image empty;
  empty.diskSize = 0;
  return fixture::build({first, empty});
}

// An N88-BASIC program of 300 KiB whose lines hold the keyword that lists
// longest (RANDOMIZE, nine characters a byte) and nothing else: as text it
// is nine times the bytes it is read from.
Bytes keywordProgram() {
  fixture::N88Disk disk(fixture::kN88_2D);
  std::vector<int> clusters;
  for (int k = 0; k < 150; ++k) clusters.push_back(k < 74 ? k : k + 2);  // past the system track
  disk.addFile("FLOOD", "", clusters, disk.kind.sectorsPerCluster, 1, 0, 0x80);
  Bytes program;
  while (program.size() < clusters.size() * 8 * 256) {
    const Bytes line = {0x01, 0x80, 0x0A, 0x00};  // any link but the end's, line 10
    program.insert(program.end(), line.begin(), line.end());
    program.insert(program.end(), 250, 0xB9);
    program.push_back(0x00);
  }
  disk.fillChain(clusters, program);
  return fixture::build({disk.image()});
}

constexpr std::uint64_t kAny = UINT64_MAX;

struct OutputCase {
  const char* what;
  Bytes file;
  std::vector<std::string> options;
  std::uint64_t expectedBytes;  // written in all, files and standard output; kAny: at most twice the file
  const char* damaged = "disk 1: damaged\n";
};

TEST(HostileRuns, NoRunWritesMoreThanTwiceTheFileItReads) {
  const Bytes flat = sharedFlatFiles();
  const Bytes hollow = hollowDisk();
  const Bytes hollowFdi = hollowDisk(3);
  const Bytes repeated = repeatedHeader();
  const Bytes keywords = keywordProgram();
  const OutputCase cases[] = {
      {"flat files sharing their sectors", flat, {}, 4 * 5000},
      {"the same on standard output", flat, {"-O"}, 4 * 5000},
      {"the same, one folder a disk", flat, {"-s"}, 4 * 5000},
      {"a raw image of sectors that hold nothing", hollow, {"--raw"}, 0},
      {"the same on standard output", hollow, {"--raw", "-O"}, 0},
      {"an FDI file of sectors that hold nothing", hollowFdi, {"--fdi"}, 0},
      {"the same on standard output", hollowFdi, {"--fdi", "-O"}, 0},
      {"single-disk files of one header met 63 times", repeated, {"--split"}, 4 * 688,
       "disk 5: damaged\n"},
      {"a program that lists as nine times its bytes", keywords, {"-F", "n88basic", "--text"}, 0},
      {"the same on standard output", keywords, {"-F", "n88basic", "--text", "-O"}, kAny},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(c.file, false);
    std::vector<std::string> args = c.options;
    args.push_back(run.imagePath.string());
    const RunResult result = fixture::runTool(args, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.damaged), std::string::npos) << result.err;
    const bool toStandardOutput = std::find(args.begin(), args.end(), "-O") != args.end();
    const std::uint64_t written = bytesIn(run.outputs()) + (toStandardOutput ? result.out.size() : 0);
    if (c.expectedBytes != kAny) {
      EXPECT_EQ(written, c.expectedBytes);
    }
    EXPECT_LE(written, 2 * c.file.size());
  }
  // The files past the budget are listed, and JSON says they were not written.
  fixture::UnpackRun run(flat, false);
  const RunResult json = fixture::runTool({"--json", run.imagePath.string()}, run.out);
  std::size_t notWritten = 0;
  for (std::size_t at = 0; (at = json.out.find("\"result\": \"notWritten\"", at)) != std::string::npos; ++at) {
    ++notWritten;
  }
  EXPECT_EQ(notWritten, 108u);
  // A listing that grew past it too.
  fixture::UnpackRun text(keywords, false);
  const RunResult listed =
      fixture::runTool({"-F", "n88basic", "--text", "--json", text.imagePath.string()}, text.out);
  EXPECT_NE(listed.out.find("\"textName\": \"FLOOD.txt\", \"result\": \"notWritten\"}"),
            std::string::npos)
      << listed.out;
  EXPECT_EQ(listed.err, "disk 1: damaged\n");
}

// The sector map of a flood is a line a record, and each record is one track's.
TEST(HostileRuns, TheSectorMapOfAFloodIsLinearInItsRecords) {
  fixture::Image image;
  for (int k = 0; k < 20000; ++k) image.tracks[0].records.push_back(fixture::record(0, 0, 1, 2, {}));
  Bytes file = fixture::build({image});
  const std::uint32_t entry = file[0x20] | file[0x21] << 8 | file[0x22] << 16;
  for (int t = 1; t < 164; ++t) {  // every entry 16 bytes after the last, inside the one run
    const std::uint32_t shifted = entry + 16 * static_cast<std::uint32_t>(t);
    for (int b = 0; b < 4; ++b) file[0x20 + 4 * t + b] = static_cast<std::uint8_t>(shifted >> (8 * b));
  }
  fixture::UnpackRun run(file, false);
  const RunResult result = fixture::runTool({"--sectors", run.imagePath.string()}, run.out);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 20000);
}

TEST(HostileRuns, TheSectorMapEndsQuietlyOnAClosedPipe) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX pipes";
  fixture::FormattedDisk disk(40);
  fixture::UnpackRun run(fixture::build({disk.image(), disk.image()}), false);
  fixture::RunSetup closed;
  closed.closedStdout = true;
  const RunResult result = fixture::runToolWith(closed, {"--sectors", run.imagePath.string()}, run.out);
  EXPECT_NE(result.status, 0);
  EXPECT_EQ(result.err, "");
}

TEST(HostileRuns, AClosedStandardInputIsAFailure) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX descriptors";
  fixture::ScratchDir dir;
  fixture::RunSetup closed;
  closed.closedStdin = true;
  const RunResult result = fixture::runToolWith(closed, {"-l", "-"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, fixture::kOpenFailure);
  EXPECT_EQ(result.out, "");
}

// A file past 2 GiB, its excess one whole read of standard input's copy:
// the first 2 GiB are read, and that is reported. Sparse, so it costs nothing.
TEST(HostileRuns, AFileOver2GiBSaysOnlyItsFirst2GiBAreRead) {
  fixture::FormattedDisk disk(2);
  disk.addFile("A", "TXT", Bytes(100, 1));
  fixture::Image image = disk.image();
  image.diskSize = 0x80000000u;  // the one image, to the end of what is read
  fixture::UnpackRun run(fixture::build({image}), false);
  std::error_code error;
  std::filesystem::resize_file(run.imagePath, (std::uintmax_t{1} << 31) + 65536, error);
  if (error) GTEST_SKIP() << "no sparse file of 2 GiB here: " << error.message();
  const RunResult result = fixture::runTool({"-l", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, run.imagePath.string() + ": only its first 2 GiB are read\n");
  EXPECT_EQ(result.out, fixture::listingLine("A.TXT", 1, 6, 100));
  std::filesystem::remove(run.imagePath);
}

}  // namespace
