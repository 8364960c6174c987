// The options end to end, through the real executable: each on its own, the
// combinations that matter, the errors, and the guarantees under each.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"

#include "formatted_disk.h"
#include "unpack_run.h"

namespace {

using fixture::kWriteFailure;

using fixture::Bytes;
using fixture::FormattedDisk;
using fixture::RunResult;
using fixture::ScratchDir;
namespace fs = std::filesystem;

// Three disks: README.TXT and GAME.BAS on each (other bytes on each), and
// ONLY2.DAT on the second.
struct ThreeDisks {
  // The members declared further down are initialised before this body runs, so `only2` already
  // holds its bytes when the second disk needs them. The lengths differ by disk as well as the
  // contents, 600, 601 and 602 bytes for README.TXT, so a listing or a file taken from the wrong
  // disk shows up in a comparison.
  ThreeDisks() {
    for (int d = 0; d < 3; ++d) {
      FormattedDisk disk(2);
      // Seeds go 0, 10, 20 for README.TXT and 1, 11, 21 for GAME.BAS. No two of these files share
      // a seed, which lets a test tell from the bytes which disk's copy was written.
      const auto seed = static_cast<std::uint32_t>(10 * d);
      readme.push_back(fixture::pattern(600 + d, seed));
      game.push_back(fixture::pattern(1500 + d, seed + 1));
      disk.addFile("README", "TXT", readme.back());
      disk.addFile("GAME", "BAS", game.back());
      if (d == 1) disk.addFile("ONLY2", "DAT", only2);
      fixture::Image image = disk.image("DISK" + std::to_string(d + 1));
      // The three values lead to three different outputs in the verbose test: 0x00 is shown as 2D,
      // 0x20 as 2HD, and 0x55 as the bare number. Only the second disk is write-protected, so both
      // answers of PROTECTED are covered.
      image.mediaType = d == 0 ? 0x00 : d == 1 ? 0x20 : 0x55;
      image.writeProtect = d == 1 ? 0x10 : 0x00;
      images.push_back(image);
    }
    bytes = fixture::build(images);
    fixture::writeFile(path, bytes);
    // The tool runs in a folder of its own beside the image. The image therefore never counts as
    // output, and an empty `cwd` proves that a run created nothing there.
    fs::create_directory(cwd);
  }
  // The lines follow the order in which the constructor added the files, since the tool lists in
  // directory order. Changing the order, the names or the sizes there means changing them here
  // too.
  std::string listing(int d) const {  // the default listing of disk d (0 to 2)
    std::string out = fixture::listingLine("README.TXT", 1, 6, 600 + d) +
                      fixture::listingLine("GAME.BAS", 1, 8, 1500 + d);
    if (d == 1) out += fixture::listingLine("ONLY2.DAT", 2, 2, 100);
    return out;
  }
  // `args` is taken by value because the placeholder is replaced in place. Only an argument that
  // is exactly IMAGE is replaced; one with the word inside it, such as --x=IMAGE, would reach the
  // tool as written. The path is absolute or not as the scratch folder's is, and the tool starts
  // in `cwd`.
  RunResult run(std::vector<std::string> args) const {
    for (std::string& arg : args) {
      if (arg == "IMAGE") arg = path.string();
    }
    return fixture::runTool(args, cwd);
  }
  // Reads the file again from disk and compares every byte with what was built, so a change that
  // keeps the length is noticed too.
  bool imageIntact() const { return fixture::readFile(path) == bytes; }

  ScratchDir dir;
  // `path` and `cwd` are built from `dir`, and members are initialised in declaration order, so
  // `dir` has to stay above them.
  fs::path path = dir / "three.d88";
  fs::path cwd = dir / "cwd";
  std::vector<fixture::Image> images;
  std::vector<Bytes> readme, game;
  Bytes only2 = fixture::pattern(100, 99);
  Bytes bytes;
};

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(OptionsRun, ListOnlyWritesAndCreatesNothing) {
  ThreeDisks disks;
  // The third command line also names a nested destination and asks for folders per disk. Listing
  // has to win over both: new/folder must not be made, not even empty.
  for (const auto& args : {std::vector<std::string>{"-l", "IMAGE"},
                           {"IMAGE", "--list"},
                           {"-l", "-C", "new/folder", "-s", "IMAGE"}}) {
    const RunResult result = disks.run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, disks.listing(0) + disks.listing(1) + disks.listing(2));
    EXPECT_TRUE(fs::is_empty(disks.cwd));
  }
  // With NAMEs only the matching entries are listed, in directory order.
  const RunResult result = disks.run({"-l", "IMAGE", "only*", "readme.txt"});
  EXPECT_EQ(result.status, 0);
  // The patterns are given as only* and then readme.txt, yet on the second disk README.TXT comes
  // first because the directory decides the order. Both patterns are in lower case, so the match
  // must ignore case.
  EXPECT_EQ(result.out, fixture::listingLine("README.TXT", 1, 6, 600) +
                            fixture::listingLine("README.TXT", 1, 6, 601) +
                            fixture::listingLine("ONLY2.DAT", 2, 2, 100) +
                            fixture::listingLine("README.TXT", 1, 6, 602));
  EXPECT_TRUE(fs::is_empty(disks.cwd));
  EXPECT_TRUE(disks.imageIntact());
}

TEST(OptionsRun, DirectoryAndPerDiskFolders) {
  ThreeDisks disks;
  {  // -C: the files land in DIR, made with its parents; the last disk wins
    const RunResult result = disks.run({"IMAGE", "-C", "a/b/c"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, disks.listing(0) + disks.listing(1) + disks.listing(2));
    const auto files = fixture::filesIn(disks.cwd);
    // Each disk writes over the files of the one before, so README.TXT ends with the 602 bytes of
    // the third disk. ONLY2.DAT survives because no later disk has a file of that name.
    EXPECT_EQ(files, (std::map<std::string, Bytes>{{"a/b/c/README.TXT", disks.readme[2]},
                                                   {"a/b/c/GAME.BAS", disks.game[2]},
                                                   {"a/b/c/ONLY2.DAT", disks.only2}}));
  }
  // The next block compares the whole content of `cwd`, so files left from this one would make it
  // fail. The same goes for the removal of out further down.
  fs::remove_all(disks.cwd / "a");
  {  // -s inside -C: every disk's files are kept
    // The value ends in a slash, and the expected paths still have a single one, as in
    // out/01/README.TXT.
    const RunResult result = disks.run({"-s", "--directory=out/", "IMAGE"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const auto files = fixture::filesIn(disks.cwd);
    std::map<std::string, Bytes> expected;
    for (int d = 0; d < 3; ++d) {
      // Folder names have two digits and count from 1: index 0 gives out/01/. The literal 0 in
      // front is enough only while there are fewer than ten disks.
      const std::string folder = "out/0" + std::to_string(d + 1) + "/";
      expected[folder + "README.TXT"] = disks.readme[d];
      expected[folder + "GAME.BAS"] = disks.game[d];
    }
    expected["out/02/ONLY2.DAT"] = disks.only2;
    EXPECT_EQ(files, expected);
  }
  fs::remove_all(disks.cwd / "out");
  {  // -d with -s: only the folders of the selected disks; -s alone uses the current folder
    const RunResult result = disks.run({"-s", "-d", "3,1", "IMAGE"});
    EXPECT_EQ(result.status, 0);
    // The list says 3,1 but the output keeps the order of the file: disk 1 first, then disk 3. The
    // selection is a set, not a sequence.
    EXPECT_EQ(result.out, disks.listing(0) + disks.listing(2));
    const auto files = fixture::filesIn(disks.cwd);
    EXPECT_EQ(files, (std::map<std::string, Bytes>{{"01/README.TXT", disks.readme[0]},
                                                   {"01/GAME.BAS", disks.game[0]},
                                                   {"03/README.TXT", disks.readme[2]},
                                                   {"03/GAME.BAS", disks.game[2]}}));
  }
  EXPECT_TRUE(disks.imageIntact());
}

TEST(OptionsRun, DiskSelection) {
  ThreeDisks disks;
  // `shown` holds indexes from 0, while the lists count disks from 1, so 2- on three images is {1,
  // 2}. A range that reaches at least one image is no error: 3-9 shows the third disk silently.
  // Each item that reaches none gets its own line in list order, and the run still shows what the
  // other items select, as with 1,5,7-9,70-.
  const struct {
    const char* list;
    std::vector<int> shown;
    std::string err;  // the numbers and ranges that select no image of the three
  } cases[] = {{"2", {1}, ""},
               {"1,3", {0, 2}, ""},
               {"2-", {1, 2}, ""},
               {"2-3", {1, 2}, ""},
               {"4-", {}, "disk 4-: not in the file\n"},
               {"3-9", {2}, ""},
               {"1,5,7-9,70-",
                {0},
                "disk 5: not in the file\ndisk 7-9: not in the file\n"
                "disk 70-: not in the file\n"}};
  for (const auto& c : cases) {
    const RunResult result = disks.run({"-l", "--disk", c.list, "IMAGE"});
    std::string expected;
    for (int d : c.shown) expected += disks.listing(d);
    // One item without an image is enough for status 1, even when other items listed something.
    EXPECT_EQ(result.status, c.err.empty() ? 0 : 1) << c.list;
    EXPECT_EQ(result.out, expected) << c.list;
    EXPECT_EQ(result.err, c.err) << c.list;
  }
}

TEST(OptionsRun, NoClobberKeepsExistingFiles) {
  ThreeDisks disks;
  // The contents differ from the GAME.BAS of every disk, so a single overwritten byte would be
  // seen.
  fixture::writeFile(disks.cwd / "GAME.BAS", bytesOf("mine"));
  const RunResult result = disks.run({"-n", "-d1", "IMAGE"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The listing still names GAME.BAS although it was not written: a kept file is neither an error
  // nor left out of the output.
  EXPECT_EQ(result.out, disks.listing(0));
  const auto files = fixture::filesIn(disks.cwd);
  EXPECT_EQ(files.at("GAME.BAS"), bytesOf("mine"));
  EXPECT_EQ(files.at("README.TXT"), disks.readme[0]);
  // Over the whole file, the first disk's files are kept against the later ones.
  const RunResult again = disks.run({"--no-clobber", "IMAGE"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(fixture::filesIn(disks.cwd),
            (std::map<std::string, Bytes>{{"GAME.BAS", bytesOf("mine")},
                                          {"README.TXT", disks.readme[0]},
                                          {"ONLY2.DAT", disks.only2}}));
}

TEST(OptionsRun, ToStdoutWritesTheSelectedBytesOnly) {
  ThreeDisks disks;
  // Takes pointers so that the file contents are not copied just to be joined. The order of the
  // parts is the order expected on the output: by disk, then by directory entry.
  const auto concat = [](std::initializer_list<const Bytes*> parts) {
    std::string out;
    for (const Bytes* part : parts) out.append(part->begin(), part->end());
    return out;
  };
  // The last case adds -v to -O. Its expected output is still nothing but file bytes and stderr
  // stays empty, so the verbose lines must not be mixed into the data.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-O", "IMAGE", "ONLY2.DAT"}, concat({&disks.only2})},
      {{"-O", "-d", "3", "IMAGE", "game.bas"}, concat({&disks.game[2]})},
      {{"IMAGE", "--to-stdout", "*.BAS"}, concat({&disks.game[0], &disks.game[1], &disks.game[2]})},
      {{"-Ov", "-d1", "IMAGE"}, concat({&disks.readme[0], &disks.game[0]})},
  };
  for (const auto& c : cases) {
    const RunResult result = disks.run(c.args);
    EXPECT_EQ(result.status, 0) << c.args[0];
    EXPECT_EQ(result.err, "");
    // Compared inside EXPECT_TRUE so that a failure prints the length and not kilobytes of binary
    // data.
    EXPECT_TRUE(result.out == c.out) << c.args[0] << " gave " << result.out.size() << " bytes";
  }
  EXPECT_TRUE(fs::is_empty(disks.cwd));
}

TEST(OptionsRun, NamesThatMatchNothingAreReported) {
  ThreeDisks disks;
  // ONLY2.DAT stands between two patterns that match nothing, so a failed name must not stop the
  // names after it. The complaints come in command line order, and the file that was found is
  // written although the status is 1.
  const RunResult result = disks.run({"IMAGE", "nothing*", "only2.dat", "X?"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, fixture::listingLine("ONLY2.DAT", 2, 2, 100));
  EXPECT_EQ(result.err, "nothing*: not found\nX?: not found\n");
  EXPECT_EQ(fixture::filesIn(disks.cwd),
            (std::map<std::string, Bytes>{{"ONLY2.DAT", disks.only2}}));
  // Only the selected images count: ONLY2.DAT is on disk 2.
  const RunResult other = disks.run({"-l", "-d", "1", "IMAGE", "ONLY2.DAT"});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err, "ONLY2.DAT: not found\n");
}

TEST(OptionsRun, ImageFromStandardInput) {
  ThreeDisks disks;
  const std::string input(disks.bytes.begin(), disks.bytes.end());
  // Calls the runner directly because the helper in the fixture has no parameter for standard
  // input.
  const RunResult listed = fixture::runTool({"-l", "-"}, disks.cwd, input);
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, disks.listing(0) + disks.listing(1) + disks.listing(2));
  const RunResult written = fixture::runTool({"-s", "-", "*.DAT"}, disks.cwd, input);
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(fixture::filesIn(disks.cwd),
            (std::map<std::string, Bytes>{{"02/ONLY2.DAT", disks.only2}}));
  // No bytes at all count as a file with no images: nothing to list, and no failure.
  const RunResult empty = fixture::runTool({"-"}, disks.cwd, "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
}

TEST(OptionsRun, VerboseDescribesEachImage) {
  ThreeDisks disks;
  const RunResult result = disks.run({"-v", "IMAGE", "ONLY2.DAT"});
  EXPECT_EQ(result.status, 0);
  // Eight digits with leading zeros, lower case, so 0 becomes 00000000. The buffer of 24 has room
  // for the 16 digits of a 64-bit size and the terminator.
  const auto hex8 = [](std::size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%08zx", value);
    return std::string(text);
  };
  const std::size_t size = disks.bytes.size() / 3;  // the three disks are alike in size
  // The disks lie one after another, so their offsets are 0, size and 2 * size. Disks 1 and 3 hold
  // no match for the name but still get their line, and the entry of disk 2 comes straight after
  // the line of its own disk.
  EXPECT_EQ(result.out, "DISK:01 OFFSET:" + hex8(0) + " SIZE:" + hex8(size) +
                            " MEDIA:2D PROTECTED:no LAYOUT:flat NAME:DISK1\n"
                            "DISK:02 OFFSET:" +
                            hex8(size) + " SIZE:" + hex8(size) +
                            " MEDIA:2HD PROTECTED:yes LAYOUT:flat NAME:DISK2\n" +
                            fixture::listingLine("ONLY2.DAT", 2, 2, 100) +
                            "DISK:03 OFFSET:" + hex8(2 * size) + " SIZE:" + hex8(size) +
                            " MEDIA:0x55 PROTECTED:no LAYOUT:flat NAME:DISK3\n");
}

TEST(OptionsRun, HelpAndVersion) {
  ThreeDisks disks;
  for (const char* option : {"-h", "--help"}) {
    const RunResult result = disks.run({option});
    EXPECT_EQ(result.status, 0);
    // rfind with position 0 can match only at the very start, so this checks that the text begins
    // with the usage line.
    EXPECT_EQ(result.out.rfind("Usage: d88unpack [OPTION]... FILE [NAME]...\n", 0), 0u);
    for (const char* name :
         {"--list",       "--directory=DIR", "--per-disk",         "--disk=LIST",
          "--no-clobber", "--to-stdout",     "--verbose",          "--utf-8",
          "--json",       "--layout=LAYOUT", "n88basic",           "hubasic",
          "fbasic",       "--help",          "--version",          "--long",
          "--raw",        "--split",         "--sectors",          "--tracks",
          "--text",       "--fdi",           "--geometry=CxHxSxB", "--container=KIND",
          "--test",       "--name=PATTERN",  "no file data",       "LANGUAGE"}) {
      EXPECT_NE(result.out.find(name), std::string::npos) << name;
    }
  }
  const RunResult version = disks.run({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("d88unpack ", 0), 0u);
  EXPECT_TRUE(fs::is_empty(disks.cwd));
}

TEST(OptionsRun, WrongCommandLinesAreExplained) {
  ThreeDisks disks;
  // Within -lx the l is accepted and only the x is reported. A long option may be shortened while
  // one option fits: --l could be --list, --layout or --long, and --di could be --directory or
  // --disk. Complaints about long options repeat the word as typed, value included, as in --di=3.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-x", "IMAGE"}, "unknown option: -x"},
      {{"-lx", "IMAGE"}, "unknown option: -x"},
      {{"--bogus", "IMAGE"}, "unknown option: --bogus"},
      {{"--l", "IMAGE"}, "ambiguous option: --l"},
      {{"--di=3", "IMAGE"}, "ambiguous option: --di=3"},
      {{"--list=1", "IMAGE"}, "option takes no value: --list=1"},
      {{"--directory", "IMAGE"}, "no image file given"},  // IMAGE is the folder
      {{"IMAGE", "-C"}, "option needs a value: -C"},
      {{"IMAGE", "--disk"}, "option needs a value: --disk"},
      {{"-d", "2-1", "IMAGE"}, "malformed disk list: 2-1"},
      {{"--disk=x", "IMAGE"}, "malformed disk list: x"},
      {{"-l", "-O", "IMAGE"}, "-l and -O cannot be used together"},
      {{"-lt", "IMAGE"}, "-l and -t cannot be used together"},
      {{"-t", "-O", "IMAGE"}, "-t and -O cannot be used together"},
      {{"-N", "A", "--raw", "IMAGE"}, "-N and --raw cannot be used together"},
      {{"IMAGE", "-N"}, "option needs a value: -N"},
      {{"IMAGE", "--name"}, "option needs a value: --name"},
      {{"-l"}, "no image file given"},
  };
  for (const auto& c : cases) {
    const RunResult result = disks.run(c.args);
    EXPECT_EQ(result.status, 1) << c.message;
    // Nothing may appear on standard output, so a script that reads it cannot take the complaint
    // for a listing.
    EXPECT_EQ(result.out, "") << c.message;
    EXPECT_EQ(result.err, "d88unpack: " + c.message + "\nTry 'd88unpack --help'.\n");
  }
  EXPECT_TRUE(fs::is_empty(disks.cwd));
  // An unknown layout is told with the layouts -F takes, every one of them
  // taken in either case.
  const RunResult unknown = disks.run({"-F", "dos", "IMAGE"});
  EXPECT_EQ(unknown.status, 1);
  const std::string prefix = "d88unpack: unknown layout: dos (layouts: ";
  // Both checks have to stop the test: the substr below computes its length from `end`, which is
  // meaningless when the text was not found.
  ASSERT_EQ(unknown.err.rfind(prefix, 0), 0u) << unknown.err;
  const std::size_t end = unknown.err.find(")\nTry 'd88unpack --help'.\n");
  ASSERT_NE(end, std::string::npos) << unknown.err;
  std::string named = unknown.err.substr(prefix.size(), end - prefix.size());
  EXPECT_EQ(named, "flat, fat, n88basic, hubasic, fbasic, auto");
  // Walks the list by its separators. In "flat, fat, ..." the first comma is at 4, giving flat,
  // and the next name starts at 6. For the last name find returns npos, min turns that into the
  // size, and the step of 2 takes `at` past the end, which ends the loop.
  for (std::size_t at = 0; at <= named.size();) {
    const std::size_t comma = std::min(named.find(", ", at), named.size());
    std::string layout = named.substr(at, comma - at);
    for (std::string name :
         {layout, std::string(1, static_cast<char>(layout[0] - 'a' + 'A')) + layout.substr(1)}) {
      // Only the complaint about the name is looked for. The status is not checked, since these
      // disks need not fit each layout that is forced on them.
      const RunResult taken = disks.run({"-l", "-F", name, "IMAGE"});
      EXPECT_EQ(taken.err.find("unknown layout"), std::string::npos) << name << ": " << taken.err;
    }
    at = comma + 2;
  }
  EXPECT_TRUE(fs::is_empty(disks.cwd));
}

// The guarantees hold under the options: the image is never written over
// inside DIR or a disk's folder, unsafe names are never written, nothing
// appears outside the destination, and folders that cannot be made are
// reported while the run goes on.
TEST(OptionsRun, SafetyUnderEveryDestination) {
  // The first disk has one entry for each danger: a name equal to the image's own, a parent
  // folder, a name with a separator, and then a harmless one that shows the run continues after
  // the others.
  FormattedDisk first(2);
  first.addFile("IMAGE", "D88", Bytes(100, 0x01));
  first.addFile("..", "", Bytes(10, 0x02));
  first.addFile("A/B", "", Bytes(10, 0x03));
  first.addFile("OK", "", Bytes(10, 0x04));
  FormattedDisk second(2);
  second.addFile("OK", "", Bytes(10, 0x05));
  const Bytes bytes = fixture::build({first.image(), second.image()});

  {  // the image inside DIR, under an entry's name
    ScratchDir dir;
    fs::create_directory(dir / "out");
    fixture::writeFile(dir / "out" / "IMAGE.D88", bytes);
    const RunResult result = fixture::runTool({"-C", "out", "out/IMAGE.D88"}, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "out/IMAGE.D88: " + kWriteFailure +
                              "..: not written: unsafe name\nA/B: not written: unsafe name\n");
    EXPECT_EQ(fixture::readFile(dir / "out" / "IMAGE.D88"), bytes);
    // The map covers the whole scratch folder, so a file that escaped from out would be an extra
    // key. OK holds 0x05 because the second disk wrote over the first one's.
    EXPECT_EQ(
        fixture::filesIn(dir.path()),
        (std::map<std::string, Bytes>{{"out/IMAGE.D88", bytes}, {"out/OK", Bytes(10, 0x05)}}));
  }
  {  // the image inside a disk's folder; the second disk's folder taken by a file
    ScratchDir dir;
    fs::create_directories(dir / "d" / "01");
    fixture::writeFile(dir / "d" / "01" / "IMAGE.D88", bytes);
    fixture::writeFile(dir / "d" / "02", Bytes(3, 0x09));
    // The image is given by its full path while the destination is relative. The tool has to see
    // that d/01/IMAGE.D88 is the same file although the two are spelled differently.
    const RunResult result =
        fixture::runTool({"-s", "-C", "d", (dir / "d" / "01" / "IMAGE.D88").string()}, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "d/01/IMAGE.D88: " + kWriteFailure +
                              "..: not written: unsafe name\nA/B: not written: unsafe name\n" +
                              "d/02: " + kWriteFailure);
    // With folders per disk, OK of the first disk keeps its 0x04. The file named 02 keeps its
    // three bytes, and the second disk's OK is nowhere to be found.
    EXPECT_EQ(
        fixture::filesIn(dir.path()),
        (std::map<std::string, Bytes>{
            {"d/01/IMAGE.D88", bytes}, {"d/01/OK", Bytes(10, 0x04)}, {"d/02", Bytes(3, 0x09)}}));
  }
  {  // a destination that cannot be made: reported once, the listing goes on
    ScratchDir dir;
    fixture::writeFile(dir / "image.d88", bytes);
    fixture::writeFile(dir / "file", Bytes(1, 0));
    const RunResult result = fixture::runTool({"-C", "file/sub", "image.d88"}, dir.path());
    EXPECT_EQ(result.status, 1);
    // A folder cannot be made below a regular file. There is one line for the folder and none for
    // the entries that would have gone into it, while unsafe names are still reported.
    EXPECT_EQ(result.err, "file/sub: " + kWriteFailure +
                              "..: not written: unsafe name\nA/B: not written: unsafe name\n");
    // Four entries on the first disk and one on the second make five lines, so entries that could
    // not be written are listed as well.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 5);
  }
}

}  // namespace
