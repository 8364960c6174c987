// What a run writes is bounded by the bytes of the file it reads, whatever
// the image claims: counted in bytes written, under every output; and so is
// what it lists and reports.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "expected_messages.h"
#include "fat_builder.h"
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
      hollow.tracks[t].records.push_back(
          fixture::record(static_cast<std::uint8_t>(t / 2), static_cast<std::uint8_t>(t % 2),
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
  std::uint64_t
      expectedBytes;  // written in all, files and standard output; kAny: at most twice the file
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
      {"single-disk files of one header met 63 times",
       repeated,
       {"--split"},
       4 * 688,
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
    const std::uint64_t written =
        bytesIn(run.outputs()) + (toStandardOutput ? result.out.size() : 0);
    if (c.expectedBytes != kAny) {
      EXPECT_EQ(written, c.expectedBytes);
    }
    EXPECT_LE(written, 2 * c.file.size());
  }
  // The files past the budget are listed, and JSON says they were not written.
  fixture::UnpackRun run(flat, false);
  const RunResult json = fixture::runTool({"--json", run.imagePath.string()}, run.out);
  std::size_t notWritten = 0;
  for (std::size_t at = 0;
       (at = json.out.find("\"result\": \"notWritten\"", at)) != std::string::npos; ++at) {
    ++notWritten;
  }
  EXPECT_EQ(notWritten, 108u);
  // -L --checksum hashes no more of them than a run writes: those past the
  // budget show no digest.
  const RunResult hashed =
      fixture::runTool({"-L", "--checksum=crc32", run.imagePath.string()}, run.out);
  EXPECT_EQ(hashed.status, 1);
  EXPECT_EQ(hashed.err, "disk 1: damaged\n");
  std::size_t withDigest = 0, without = 0;
  for (std::size_t at = 0; (at = hashed.out.find('\n', at)) != std::string::npos; ++at) {
    const std::size_t start = hashed.out.rfind('\n', at - 1) + 1;
    const std::string line = hashed.out.substr(start, at - start);
    // The column after the size, the date and the kind, at 36.
    if (line.size() > 46 && line.compare(36, 10, "-         ") == 0) ++without;
    if (line.size() > 46 && line.find_first_of("0123456789abcdef", 36) == 36) ++withDigest;
  }
  EXPECT_EQ(withDigest, 4u) << hashed.out;
  EXPECT_EQ(without, 108u) << hashed.out;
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
  for (int k = 0; k < 20000; ++k)
    image.tracks[0].records.push_back(fixture::record(0, 0, 1, 2, {}));
  Bytes file = fixture::build({image});
  const std::uint32_t entry = file[0x20] | file[0x21] << 8 | file[0x22] << 16;
  for (int t = 1; t < 164; ++t) {  // every entry 16 bytes after the last, inside the one run
    const std::uint32_t shifted = entry + 16 * static_cast<std::uint32_t>(t);
    for (int b = 0; b < 4; ++b)
      file[0x20 + 4 * t + b] = static_cast<std::uint8_t>(shifted >> (8 * b));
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
  const RunResult result =
      fixture::runToolWith(closed, {"--sectors", run.imagePath.string()}, run.out);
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

// The deep tree of a small disk: 15 folders named by 255 units of 'n',
// whose `files` files of one byte are damaged when read. Each entry repeats
// a path of 3.8 KB in its line and its report: 2,000 of them far pass 32
// times the file's 137 KB and 1 MiB.
Bytes smallDeepTree(int files, int depth = 15) {
  return fixture::build(
      {fixture::deepTree(fixture::Geometry{10, 2, 13, 2}, depth, 255, files, u'n')});
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
    ++count;
  return count;
}

TEST(HostileRuns, ListingAndMessagesStopAt32TimesTheFileAnd1MiB) {
  const Bytes deep = smallDeepTree(2000);
  const std::uint64_t bound = 32 * deep.size() + (1u << 20);
  fixture::UnpackRun run(deep, false);
  const std::string image = run.imagePath.string();
  const std::string cut = ": listing cut at " + std::to_string(bound) + " bytes\n";
  const std::vector<std::vector<std::string>> cutRuns = {
      {"-F", "fat"},
      {"-F", "fat", "--json"},
      {"-F", "fat", "-l"},
      {"-F", "fat", "-L"},
      {"-F", "fat", "-v"},
      {"-F", "fat", "-O"},
      {"-F", "fat", "--json", "-l"},
      {"-F", "auto", "-s"},
  };
  for (const std::vector<std::string>& options : cutRuns) {
    std::vector<std::string> args = options;
    args.push_back(image);
    SCOPED_TRACE(args[args.size() - 2]);
    std::filesystem::remove_all(run.out);
    std::filesystem::create_directory(run.out);
    const RunResult result = fixture::runTool(args, run.out);
    EXPECT_EQ(result.status, 1);
    // Told once, at the end, on a line of its own.
    EXPECT_EQ(occurrences(result.err, cut), 1u);
    EXPECT_EQ(result.err.substr(result.err.size() -
                                std::min(result.err.size(), image.size() + cut.size())),
              image + cut);
    EXPECT_LE(result.out.size() + result.err.size(), bound + 1 + image.size() + cut.size());
    // The listing stops at a line's end.
    EXPECT_TRUE(result.out.empty() || result.out.back() == '\n');
  }
  // Standard input is bounded by what was read of it.
  const RunResult piped =
      fixture::runTool({"-F", "fat", "-l", "-"}, run.out, std::string(deep.begin(), deep.end()));
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(occurrences(piped.err, "standard input" + cut), 1u) << piped.err.substr(0, 200);
  EXPECT_LE(piped.out.size() + piped.err.size(),
            bound + 1 + std::string("standard input").size() + cut.size());
  // A sector map or track list is a line a record or track: never near it.
  for (const char* whole : {"--sectors", "--tracks"}) {
    for (const bool json : {false, true}) {
      std::vector<std::string> args{whole};
      if (json) args.push_back("--json");
      args.push_back(image);
      const RunResult result = fixture::runTool(args, run.out);
      EXPECT_EQ(result.status, 0) << whole;
      EXPECT_EQ(result.err, "");
      EXPECT_LE(result.out.size(), bound);
    }
  }
}

// The same tree with a few files is listed and reported whole, as ever.
TEST(HostileRuns, ADeepTreeWithinTheBoundIsListedWhole) {
  fixture::UnpackRun run(smallDeepTree(20), false);
  const RunResult listed = fixture::runTool({"-F", "fat", run.imagePath.string()}, run.out);
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 15 + 20);
  EXPECT_EQ(occurrences(listed.err, ": damaged\n"), 20u);
  EXPECT_EQ(std::count(listed.err.begin(), listed.err.end(), '\n'), 20);
  EXPECT_EQ(fixture::filesIn(run.out).size(), 20u);
}

// A path longer than the system takes: its folder is reported once, and the
// entry is neither listed nor written, nor walked below.
TEST(HostileRuns, APathTooLongIsReportedOnceForItsFolder) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX limits";
  // Folders of 255 bytes and a slash: those whose path fits PATH_MAX with its NUL.
  const int fitting = PATH_MAX / 256;
  fixture::UnpackRun run(smallDeepTree(10, 32), false);
  std::string folder;
  for (int k = 0; k < fitting; ++k) folder += std::string(255, 'n') + "/";
  const std::string tooLong =
      folder + ": path too long; its entries past the limit are not listed\n";
  for (const char* option : {"-l", "--json"}) {
    const RunResult result =
        fixture::runTool({"-F", "fat", option, run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, tooLong);
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'),
              fitting + (option[1] == '-' ? 1 : 0));
  }
  const RunResult written = fixture::runTool({"-F", "fat", run.imagePath.string()}, run.out);
  EXPECT_EQ(written.status, 1);
  EXPECT_EQ(written.err, tooLong);
  // The folders that fit are made, the last one empty; its path is too long
  // to name whole, so it is reached from its parent's.
  std::filesystem::path parent = run.out;
  for (int k = 0; k + 1 < fitting; ++k) parent /= std::string(255, 'n');
  const int above = open(parent.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(above, 0);
  const int last = openat(above, std::string(255, 'n').c_str(), O_RDONLY | O_DIRECTORY);
  close(above);
  ASSERT_GE(last, 0);
  DIR* entries = fdopendir(last);
  ASSERT_NE(entries, nullptr);
  int count = 0;
  while (const dirent* item = readdir(entries)) count += item->d_name[0] == '.' ? 0 : 1;
  closedir(entries);
  EXPECT_EQ(count, 0);

  // A name past NAME_MAX: 100 kanji of three bytes, in the root and in a
  // folder. Every file is the 10 bytes of one free cluster.
  fixture::FatBuilder volume(fixture::Geometry{10, 2, 13, 2});
  const std::u16string kanji(100, u'\u3042');
  volume.addFile(0, "AAAAAA~1TXT", 10, 200, kanji + u".txt");
  volume.addFile(0, "OK      TXT", 10, 200);
  volume.addFile(0, "AAAAAA~2TXT", 10, 200, kanji + u"2.txt");
  const int sub = volume.addFolder(0, "SUB");
  volume.addFile(sub, "AAAAAA~1TXT", 10, 200, kanji + u".txt");
  fixture::UnpackRun names(fixture::build({volume.image()}), false);
  const RunResult result = fixture::runTool({"-F", "fat", names.imagePath.string()}, names.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            ".: path too long; its entries past the limit are not listed\n"
            "SUB/: path too long; its entries past the limit are not listed\n");
  EXPECT_EQ(result.out.substr(0, 14), "OK.TXT        ");
  EXPECT_EQ(result.out.substr(result.out.find('\n') + 1, 14), "SUB/          ");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2);
  const std::map<std::string, Bytes> files = fixture::filesIn(names.out);
  EXPECT_EQ(files.size(), 1u);
  EXPECT_EQ(files.count("OK.TXT"), 1u);
}

}  // namespace
