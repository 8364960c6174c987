// --checksum end to end: each entry's and each disk's digests in --json
// against sha256sum, md5sum, sha1sum and Python's zlib run on what the tool
// wrote, the disk's against its --raw file, and the -L column.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fbasic_disk.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "raw_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

// What a shell command prints, its last newline dropped.
std::string shell(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string text;
  char buffer[512];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, got);
  pclose(pipe);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The digests of the file at `path` by the system's own tools, as "sha256
// md5 sha1 crc32".
std::string digestsOf(const fs::path& path) {
  const std::string quoted = "'" + path.string() + "'";
  return shell("sha256sum < " + quoted + " | cut -d' ' -f1") + " " +
         shell("md5sum < " + quoted + " | cut -d' ' -f1") + " " +
         shell("sha1sum < " + quoted + " | cut -d' ' -f1") + " " +
         shell(
             "python3 -c 'import sys, zlib; print(\"%08x\" % zlib.crc32(open(sys.argv[1], "
             "\"rb\").read()))' " +
             quoted);
}

// A FAT volume with a folder, made by mtools.
fixture::Image fatImage(const fs::path& raw) {
  const fixture::Geometry geometry{80, 2, 9, 2};
  fixture::MtoolsVolume volume(raw, geometry);
  volume.makeFolder("GAMES");
  volume.write("GAMES/START.BAT", fixture::pattern(10, 1));
  volume.write("README.TXT", fixture::pattern(3000, 2));
  volume.write("BIG.DAT", fixture::pattern(70000, 3));
  EXPECT_TRUE(volume.ok());
  return volume.image("FAT");
}

// Every file's digests in --json are those of the file it wrote, in every
// layout; the members come last, in the order given, and every line is JSON.
TEST(ChecksumRun, EachFilesDigestsAreThoseOfTheFileWritten) {
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  fixture::N88Disk n88(fixture::kN88_2D);
  n88.addFile("PROG", "BAS", {2}, 8, 1, 0, 0x80);
  n88.addFile("TEXT", "ASC", {3}, 1, 2, 1, 0x00);
  n88.addFile("CODE", "", {4, 5}, 2, 3, 2, 0x01);
  fixture::HuDisk hu(fixture::kHu2D);
  hu.addFile({"GAME", "BIN", 0x01, {3}, 16, 4000, 0x8000, 0x8000}, 1);
  hu.addFile({"LIST", "BAS", 0x02, {4}, 1, 200}, 2);
  fixture::FBasicDisk fbasic;
  fbasic.addFile({"DATA", 1, false, 0, {5, 6}, 3, {}}, 4);
  fixture::FormattedDisk flat(40);
  flat.addFile("A", "TXT", fixture::pattern(10, 1));
  flat.addFile("B", "DAT", fixture::pattern(9000, 2));
  const struct {
    const char* what;
    fixture::Image image;
    std::vector<std::string> options;
  } cases[] = {
      {"FAT", fatImage(dir / "fat.raw"), {"-F", "fat"}},
      {"N88-BASIC", n88.image(), {"-F", "n88basic"}},
      {"N88-BASIC as text", n88.image(), {"-F", "n88basic", "--text"}},
      {"Hu-BASIC", hu.image(), {"-F", "hubasic"}},
      {"F-BASIC", fbasic.image(), {"-F", "fbasic"}},
      {"flat", flat.image(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(fixture::build({c.image}), false);
    std::vector<std::string> args = c.options;
    for (const char* more : {"--json", "--checksum=sha256,md5,sha1,crc32"}) args.push_back(more);
    args.push_back(run.imagePath.string());
    const RunResult result = fixture::runTool(args, run.out);
    EXPECT_EQ(fixture::jq("select(.entry and .type == \"file\" and .result != \"written\") | .name",
                          result.out),
              "")
        << result.out << result.err;
    // Each written file by its own tools, beside what the tool said of it.
    const std::string written = fixture::jq(
        "select(.entry and .type == \"file\" and .result == \"written\") | (.textName // .name)",
        result.out);
    ASSERT_FALSE(written.empty());
    std::istringstream names(written);
    std::string expected;
    for (std::string name; std::getline(names, name);) {
      expected += name + " " + digestsOf(run.out / name) + "\n";
    }
    EXPECT_EQ(fixture::jq("select(.entry and .type == \"file\" and .result == \"written\") | "
                          "[(.textName // .name), "
                          ".sha256, .md5, .sha1, .crc32] | join(\" \")",
                          result.out),
              expected);
    // The members last, in the order given, on the disk's line too.
    EXPECT_EQ(fixture::jq("keys_unsorted[-4:] | join(\",\")", result.out)
                  .find("sha256,md5,sha1,"
                        "crc32\n"),
              0u);
    EXPECT_EQ(fixture::jq("select(keys_unsorted[-4:] != [\"sha256\", \"md5\", \"sha1\", "
                          "\"crc32\"]) | .name",
                          result.out),
              "");
    // -t reads what extraction writes: the same digests, files and disks, and
    // nothing written.
    fixture::ScratchDir nowhere;
    std::vector<std::string> tested = args;
    tested.insert(tested.begin(), "-t");
    const RunResult test = fixture::runTool(tested, nowhere.path());
    EXPECT_EQ(test.status, result.status) << test.err;
    EXPECT_EQ(test.err, result.err);
    const char* digestsOfAll = "[.disk, .entry, .sha256, .md5, .sha1, .crc32] | tostring";
    EXPECT_EQ(fixture::jq(digestsOfAll, test.out), fixture::jq(digestsOfAll, result.out));
    EXPECT_TRUE(fs::is_empty(nowhere.path()));
  }
}

// A disk's digests are its --raw file's, over extraction and over --raw,
// --split and --fdi; a disk of no one geometry, and -l, give null.
TEST(ChecksumRun, EachDisksDigestsAreThoseOfItsRawImage) {
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  fixture::N88Disk n88(fixture::kN88_2D);
  n88.addFile("PROG", "BAS", {2}, 8, 1, 0, 0x80);
  fixture::FormattedDisk flat(40);
  flat.addFile("A", "TXT", fixture::pattern(10, 1));
  flat.removeSector(200);  // damaged: zeros in its raw image
  fixture::Image gap = flat.image("GAP");
  gap.tracks.erase(3);  // no raw image
  fixture::UnpackRun run(
      fixture::build({fatImage(dir / "fat.raw"), n88.image(), flat.image(), gap}), false);
  const RunResult raw = fixture::runTool({"--raw", run.imagePath.string()}, run.out);
  ASSERT_EQ(raw.status, 1) << raw.err;  // the damaged disk, and the one of no geometry
  std::string expected;
  for (const char* name : {"01.img", "02.img", "03.img"}) {
    ASSERT_TRUE(fs::exists(run.out / name)) << name;
    std::istringstream digests(digestsOf(run.out / name));
    std::string sha256, md5, sha1, crc32;
    digests >> sha256 >> md5 >> sha1 >> crc32;
    expected += crc32 + " " + sha256 + "\n";
  }
  expected += "null null\n";
  const std::string disks =
      "select(has(\"entry\") | not) | select(has(\"offset\")) | "
      "[.crc32, .sha256] | map(. // \"null\") | join(\" \")";
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"-F", "auto"}, {"--raw"}, {"--split"}, {"--fdi"}, {"-F", "auto", "-s"}}) {
    SCOPED_TRACE(options[0] + (options.size() > 2 ? " " + options[2] : ""));
    fixture::ScratchDir elsewhere;
    std::vector<std::string> args = options;
    for (const char* more : {"--json", "--checksum=crc32,sha256"}) args.push_back(more);
    args.push_back(run.imagePath.string());
    const RunResult result = fixture::runTool(args, elsewhere.path());
    EXPECT_EQ(fixture::jq(disks, result.out), expected) << result.out;
  }
  const RunResult listed = fixture::runTool(
      {"-F", "auto", "-l", "--json", "--checksum=sha1", run.imagePath.string()}, run.out);
  ASSERT_FALSE(listed.out.empty());
  EXPECT_EQ(fixture::jq("select(has(\"sha1\") | not) | .name", listed.out), "") << listed.out;
  EXPECT_EQ(fixture::jq("select(.sha1 != null) | .name", listed.out), "") << listed.out;
}

// A file whose bytes were not written, kept by -n or not read by -l, has
// null digests; its disk's stay those of its sectors when the files are read.
TEST(ChecksumRun, FilesNotWrittenHaveNullDigests) {
  fixture::FormattedDisk flat(40);
  flat.addFile("A", "TXT", fixture::pattern(10, 1));
  flat.addFile("B", "DAT", fixture::pattern(9000, 2));
  fixture::UnpackRun run(fixture::build({flat.image()}));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string members = "[.name, .result, .sha1 // \"null\"] | join(\" \")";
  const RunResult kept =
      fixture::runTool({"-n", "--json", "--checksum=sha1", run.imagePath.string()}, run.out);
  EXPECT_EQ(fixture::jq("select(.entry) | " + members, kept.out),
            "A.TXT kept null\nB.DAT kept null\n");
  const RunResult listed =
      fixture::runTool({"-l", "--json", "--checksum=sha1", run.imagePath.string()}, run.out);
  EXPECT_EQ(fixture::jq("select(.entry) | " + members, listed.out),
            "A.TXT listed null\nB.DAT listed null\n");
  EXPECT_EQ(fixture::jq("select(.entry | not) | .sha1", listed.out), "null\n");
  EXPECT_EQ(fixture::jq("select(.entry | not) | .sha1", kept.out).size(), 41u) << kept.out;
}

// -L --checksum reads each file to show its first digest before its path,
// "-" for a folder, every path in one column.
TEST(ChecksumRun, TheLongListingShowsTheFirstDigest) {
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  fixture::UnpackRun run(fixture::build({fatImage(dir / "fat.raw")}), false);
  const RunResult written = fixture::runTool({"-F", "fat", run.imagePath.string()}, run.out);
  ASSERT_EQ(written.status, 0) << written.err;
  const RunResult plain = fixture::runTool({"-F", "fat", "-L", run.imagePath.string()}, dir.path());
  const RunResult listed = fixture::runTool(
      {"-F", "fat", "-L", "--checksum=md5,sha1", run.imagePath.string()}, dir.path());
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::istringstream plainLines(plain.out), lines(listed.out);
  int entries = 0;
  for (std::string before, line; std::getline(plainLines, before) && std::getline(lines, line);) {
    if (before.rfind("Disk ", 0) == 0 || before.find(" files, ") != std::string::npos ||
        before.empty()) {
      EXPECT_EQ(line, before);  // the disk's line and the totals as they were
      continue;
    }
    ++entries;
    // The path after the fixed columns, the digest in one before it.
    const std::string path = before.substr(before.rfind("  ") + 2);
    const std::size_t prefix = before.size() - path.size();
    const std::string column = line.substr(prefix, 32 + 2);
    EXPECT_EQ(line.substr(0, prefix), before.substr(0, prefix));
    EXPECT_EQ(line.substr(line.size() - path.size()), path);
    const std::string expected =
        path.back() == '/'
            ? "-" + std::string(31 + 2, ' ')
            : shell("md5sum < '" + (run.out / path).string() + "' | cut -d' ' -f1") + "  ";
    EXPECT_EQ(column, expected) << line;
  }
  EXPECT_EQ(entries, 4) << listed.out;
}

// Wrong lists are refused as every wrong command line is.
TEST(ChecksumRun, WrongListsAreRefused) {
  const struct {
    const char* option;
    const char* message;
  } cases[] = {
      {"--checksum=", "empty item in the checksum list: "},
      {"--checksum=sha1,,md5", "empty item in the checksum list: sha1,,md5"},
      {"--checksum=sha1,SHA1", "checksum given twice: SHA1"},
      {"--checksum=sha512", "unknown checksum (crc32, md5, sha1 or sha256): sha512"},
  };
  fixture::ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const RunResult result = fixture::runTool({c.option, "image.d88"}, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("d88unpack: ") + c.message + "\nTry 'd88unpack --help'.\n");
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
