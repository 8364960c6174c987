// -u and --json end to end, through the real executable: Japanese names as
// UTF-8 in the listing, the files and the messages, and JSON lines that jq
// reads whatever the names hold.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"
#include "formatted_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::FormattedDisk;
using fixture::RunResult;
namespace fs = std::filesystem;

using fixture::kOpenFailureUtf8;
using fixture::kWriteFailureUtf8;

struct Named {
  std::string base, ext;  // as stored, Shift-JIS
  std::string utf8;       // the name under -u; empty when it is refused
  // Display columns of the name as listed under -u: two for a full-width character, one for ASCII
  // and half-width katakana. ソフト.BAS takes 3 x 2 + 4 = 10.
  int columns;
  // False where the stored bytes hold 0x5C, even as the second half of a character, or spell "..".
  bool writtenWithoutU;
};

const std::vector<Named>& japaneseNames() {
  // Under -u a byte that cannot be decoded becomes % and two hex digits, and a real % becomes %25,
  // so the two cannot be confused. The literal with 0x80 is split because the hex escape would
  // otherwise take A and B as further digits.
  static const std::vector<Named> names = {
      {"\x83\x5C\x83\x74\x83\x67", "BAS", "ソフト.BAS", 10, false},  // trail byte 0x5C
      {"\x95\x5C", "", "表", 2, false},
      {"\xB1\xB2\xB3", "TXT", "ｱｲｳ.TXT", 7, true},
      // The extension keeps three bytes: a lead byte at the end of the name.
      {"\x8A\xBF\x8E\x9A\x83\x65\x83\x4C", "\x83\x58\x83", "漢字テキ.ス%83", 14, true},
      {"\x80"
       "AB",
       "", "%80AB", 5, true},
      {"A%", "", "A%25", 4, true},
      {"A\x5C", "", "", 2, false},  // a lone 0x5C is a backslash either way
      {"..", "", "", 2, false},
  };
  return names;
}

// One disk is unpacked twice, with and without -u. Both expected listings and both sets of files
// are built in the same loop that fills the disk, so they follow directory order.
TEST(NamesRun, Utf8NamesInTheListingAndTheFiles) {
  FormattedDisk disk(2);
  std::string plain, decoded;
  std::map<std::string, Bytes> filesWithU, filesWithout;
  int k = 0;
  for (const Named& n : japaneseNames()) {
    // Size and seed both change with k, so contents that end up under the wrong name show.
    const Bytes data = fixture::pattern(300 + k, static_cast<std::uint32_t>(k));
    const int start = disk.addFile(n.base, n.ext, data);
    const std::string bytesName = n.base + (n.ext.empty() ? "" : "." + n.ext);
    // addFile returns a sector counted from 0 across the disk. With nine sectors to a track, 14 is
    // track 1, sector 6.
    plain += fixture::listingLine(bytesName, start / 9, start % 9 + 1, 300 + k);
    // A refused name is still listed, as its stored bytes.
    const std::string shown = n.utf8.empty() ? bytesName : n.utf8;
    char tail[64];
    std::snprintf(tail, sizeof tail, "  TRACK:%02x SECTOR:%02x SIZE:%04x\n", start / 9,
                  start % 9 + 1, 300 + k);
    // Padding goes by columns, not bytes: ソフト.BAS is 13 bytes in UTF-8 but 10 columns, so it gets
    // two spaces. The 14-column name gets none; without the test, 12 - 14 would turn into a huge
    // unsigned count.
    decoded += shown + std::string(n.columns < 12 ? 12 - n.columns : 0, ' ') + tail;
    if (!n.utf8.empty()) filesWithU[n.utf8] = data;
    if (n.writtenWithoutU) filesWithout[bytesName] = data;
    ++k;
  }
  fixture::UnpackRun run(fixture::build({disk.image()}), /*runNow=*/false);
  const RunResult withU = fixture::runTool({"-u", run.imagePath.string()}, run.out);
  EXPECT_EQ(withU.status, 1);  // names that stay unsafe when decoded
  EXPECT_EQ(withU.err, "A\\: not written: unsafe name\n..: not written: unsafe name\n");
  EXPECT_EQ(withU.out, decoded);
  EXPECT_EQ(run.outputs(), filesWithU);

  // Without -u, as always: the bytes as stored, and names with 0x5C refused.
  fs::remove_all(run.out);
  // Starts from an empty folder, or the files of the -u run would be counted among the outputs of
  // this one.
  fs::create_directory(run.out);
  const RunResult without = run.again();
  EXPECT_EQ(without.out, plain);
  // Windows keeps file names as UTF-16, so raw bytes such as B1 B2 B3 need not come back unchanged
  // there; only the listing is compared.
  if (!fixture::toolIsWindows()) {
    EXPECT_EQ(run.outputs(), filesWithout);
  }
  EXPECT_TRUE(run.nothingOutside());
}

TEST(NamesRun, Utf8PatternsAndMessages) {
  FormattedDisk disk(2);
  disk.addFile("\x83\x5C\x83\x74\x83\x67", "BAS", Bytes(10, 0x01));  // ソフト.BAS
  disk.addFile("\x95\x5C", "", Bytes(10, 0x02));                     // 表
  disk.addFile("\xB1\xB2\xB3", "TXT", Bytes(10, 0x03));              // ｱｲｳ.TXT
  fixture::UnpackRun run(fixture::build({disk.image()}), /*runNow=*/false);
  fs::create_directory(run.out / "表");  // in the way of the file 表
  const RunResult result =
      fixture::runTool({"-u", run.imagePath.string(), "ソ*", "?", "???.txt", "無い"}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "表: " + kWriteFailureUtf8 + "無い: not found\n");
  // One line for each matched file, including 表, whose write fails.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3);
  EXPECT_EQ(fixture::readFile(run.out / "ソフト.BAS"), Bytes(10, 0x01));
  EXPECT_EQ(fixture::readFile(run.out / "ｱｲｳ.TXT"), Bytes(10, 0x03));

  const RunResult missing = fixture::runTool({"-u", (run.dir / "none.d88").string()}, run.out);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, kOpenFailureUtf8);
}

TEST(JsonRun, EveryLineIsJsonWhateverTheNamesHold) {
  // Quotes, backslashes, control characters, JSON punctuation and bytes that are never valid
  // UTF-8, each of which would break a line if copied into it unescaped.
  const std::vector<std::pair<std::string, std::string>> hostile = {{"A\"B", "C"},
                                                                    {"C\\D", ""},
                                                                    {"\x01\x1F"
                                                                     "X",
                                                                     ""},
                                                                    {"\xFF\xFE", "\x7F"},
                                                                    {"\x83\x74\x83\x40", ""},
                                                                    {"}{,\":", ""},
                                                                    {"\n\r\t", "\b"}};
  FormattedDisk disk(2);
  for (const auto& [base, ext] : hostile) disk.addFile(base, ext, Bytes(40, 0x41));
  fixture::Image image = disk.image("Q\"\\\x01\xFF");
  const Bytes bytes = fixture::build({image, image});
  // The first list names its type because bare braces give the loop nothing to deduce an element
  // type from.
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--json", "-l"},
                                                  {"--json"},
                                                  {"--json", "-u", "-s"},
                                                  {"--json", "-u", "-l", "-v"}}) {
    fixture::UnpackRun run(bytes, /*runNow=*/false);
    std::vector<std::string> args = options;
    args.push_back(run.imagePath.string());
    const RunResult result = fixture::runTool(args, run.out);
    std::string joined;
    for (const std::string& option : options) joined += option + " ";
    // Two copies of the disk, each with one disk line and seven entry lines. A raw newline from
    // the last name would raise the count above 16.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2 * (1 + 7)) << joined;
    // Each line on its own is one object, with every field there.
    std::string ones;
    for (int k = 0; k < 16; ++k) ones += "1\n";
    // Yields 1 for an entry line or a disk line with its fields and an error for anything else, so
    // 16 ones mean that all 16 lines parsed.
    EXPECT_EQ(fixture::jq("if (has(\"entry\") and has(\"nameBytes\") and has(\"result\")) or "
                          "(has(\"offset\") and has(\"media\") and has(\"writeProtected\")) then 1 "
                          "else error end",
                          result.out),
              ones)
        << joined;
    // Without -u each byte of a name is one character: its code points are the bytes.
    if (std::find(options.begin(), options.end(), "-u") != options.end()) continue;
    std::string expected = "81,34,92,1,255\n";  // the disk's name
    for (const auto& [base, ext] : hostile) {
      const std::string name = base + (ext.empty() ? "" : "." + ext);
      std::string codes;
      // The bytes are read as unsigned char, since a signed char would turn 0xFF into -1. A"B.C
      // gives 65,34,66,46,67.
      for (unsigned char byte : name) codes += (codes.empty() ? "" : ",") + std::to_string(byte);
      expected += codes + "\n";
    }
    // The image holds the same disk twice, so the whole sequence repeats.
    expected += expected;
    EXPECT_EQ(fixture::jq(".name | explode | map(tostring) | join(\",\")", result.out), expected)
        << joined;
  }
}

// Five files, each meant for a different outcome, are unpacked in one run; two narrower runs then
// bring out "kept" and "listed".
TEST(JsonRun, FieldsAndResults) {
  FormattedDisk disk(2);
  disk.addFile("OK", "TXT", Bytes(10, 0x01));
  disk.addFile("EMPTY", "", Bytes());
  disk.addFile("..", "", Bytes(10, 0x02));
  disk.addFile("KEEP", "", Bytes(10, 0x03));
  disk.addFile("BLOCK", "", Bytes(10, 0x04));
  fixture::Image image = disk.image("GAME");
  image.mediaType = 0x10;
  image.writeProtect = 0x10;
  fixture::UnpackRun run(fixture::build({image}), /*runNow=*/false);
  // A file already there is replaced by default, so KEEP is "written" in the first run and "kept"
  // only with -n.
  fixture::writeFile(run.out / "KEEP", Bytes(1, 0x09));
  // A folder of the same name makes the write of BLOCK fail.
  fs::create_directory(run.out / "BLOCK");
  const std::string size = std::to_string(run.imageBytes.size());
  const std::string disk1 =
      "{\"disk\": 1, \"offset\": 0, \"name\": \"GAME\", \"media\": \"2DD\", "
      "\"mediaByte\": 16, \"writeProtected\": true, \"size\": " +
      size +
      ", \"layout\": \"flat\", \"container\": \"d88\", "
      "\"geometry\": \"2x2x9x512\"}\n";
  // Builds the expected line for entry j. The track is fixed at 1 because the files start in
  // sectors 6 to 9 of that track.
  const auto entry = [](int j, const std::string& base, const std::string& ext, int sector,
                        int length, const std::string& result) {
    const Bytes raw = fixture::entryBytes({base, ext, 0, 0, 0});
    std::string hex;
    // nameBytes covers the first eleven bytes of the directory entry as stored, padding included,
    // hence 22 hex digits.
    for (int k = 0; k < 11; ++k) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", raw[static_cast<std::size_t>(k)]);
      hex += two;
    }
    return "{\"disk\": 1, \"entry\": " + std::to_string(j) + ", \"name\": \"" + base +
           (ext.empty() ? "" : "." + ext) + "\", \"nameBytes\": \"" + hex +
           "\", \"attributes\": 0, \"track\": 1, \"sector\": " + std::to_string(sector) +
           ", \"size\": " + std::to_string(length) +
           ", \"type\": \"file\", \"damaged\": false, \"result\": \"" + result + "\"}\n";
  };
  const RunResult result = fixture::runTool({"--json", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "..: not written: unsafe name\nBLOCK: " + fixture::kWriteFailure);
  // EMPTY occupies no sector, so the next file starts at sector 7 as well. It is "notRead" without
  // a message; the exit status of 1 comes from ".." and BLOCK.
  EXPECT_EQ(result.out, disk1 + entry(1, "OK", "TXT", 6, 10, "written") +
                            entry(2, "EMPTY", "", 7, 0, "notRead") +
                            entry(3, "..", "", 7, 10, "unsafeName") +
                            entry(4, "KEEP", "", 8, 10, "written") +
                            entry(5, "BLOCK", "", 9, 10, "writeFailed"));
  const RunResult kept =
      fixture::runTool({"--json", "-n", run.imagePath.string(), "KEEP"}, run.out);
  // The pattern leaves out ".." and BLOCK, so nothing fails, and keeping a file is no failure
  // either.
  EXPECT_EQ(kept.status, 0);
  // The entry number is the place in the directory, not among the matches, so KEEP stays 4.
  EXPECT_EQ(kept.out, disk1 + entry(4, "KEEP", "", 8, 10, "kept"));
  const RunResult listed =
      fixture::runTool({"--json", "-l", run.imagePath.string(), "ok*"}, run.out);
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, disk1 + entry(1, "OK", "TXT", 6, 10, "listed"));
}

}  // namespace
