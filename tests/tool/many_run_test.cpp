// --many end to end: a tree of images of several containers and layouts with
// files that hold none, colliding stems, the folders each file gets, the
// listing's file lines, the summary and the exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container_files.h"
#include "expected_messages.h"
#include "fbasic_disk.h"
#include "foreign_files.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "n88_disk.h"
#include "sample.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

// A collection: images in several containers and layouts, two files of one
// stem, and files that hold no image (text, a file too short for any
// container, a FIFO, a link to a folder).
struct Collection {
  Collection() {
    fs::create_directories(root / "games");
    fs::create_directories(root / "more" / "deeper");
    fs::create_directory(cwd);
    fixture::writeFile(root / "games" / "alpha.d88", fixture::sampleImage());
    fixture::N88Disk n88(fixture::kN88_2D);
    n88.addFile("PLAIN", "BAS", {10, 11}, 3, 5);
    fixture::writeFile(root / "games" / "beta.fdi",
                       fixture::fdiOf(fixture::rawOf(n88.image()), 40, 2, 16, 256));
    fixture::HuDisk hu(fixture::kHu2D);
    fixture::HuFile file;
    file.name = "GAME";
    file.ext = "BIN";
    file.clusters = {10, 11};
    file.lastUsed = 4;
    file.size = 4000;
    hu.addFile(file, 9);
    // Its extension says D88; its content is NFD.
    fixture::writeFile(root / "more" / "alpha.d88", fixture::nfdOf(hu.image()));
    fixture::FormattedDisk flat(80);
    flat.addFile("README", "TXT", fixture::pattern(3000, 8));
    fixture::writeFile(root / "more" / "deeper" / "flat", fixture::rawOf(flat.image()));
    fixture::FBasicDisk fm7;
    fixture::FBasicFile program;
    program.name = "PROG";
    program.clusters = {3, 4};
    program.lastUsed = 5;
    fm7.addFile(program, 7);
    fixture::writeFile(root / "more" / "fm7.d77", fixture::build({fm7.image()}));
    fixture::writeFile(root / "notes.txt", Bytes(5000, 'x'));
    fixture::writeFile(root / "short", Bytes(10, 1));
    mkfifo((root / "more" / "fifo").c_str(), 0600);
    fs::create_directory_symlink(root / "games", root / "more" / "link");
  }
  RunResult run(std::vector<std::string> args) const {
    for (std::string& arg : args) {
      if (arg == "ROOT") arg = root.string();
    }
    return fixture::runTool(args, cwd);
  }
  std::string path(const std::string& below) const { return (root / below).string(); }
  fixture::ScratchDir dir;
  fs::path root = dir / "collection";
  fs::path cwd = dir / "cwd";
};

// The folders and files below `folder`, relative to it.
std::vector<std::string> treeOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(item.path(), folder).generic_string() +
                    (item.is_directory() ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ManyRun, ReadsEveryImageOfATreeIntoAFolderOfItsOwn) {
  const Collection c;
  const RunResult r = c.run({"--many", "-C", "out", "ROOT"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(treeOf(c.cwd / "out"),
            (std::vector<std::string>{
                "alpha.d88/", "alpha.d88/GAME.BIN", "alpha/", "alpha/DATA.BIN", "alpha/HELLO.BAS",
                "alpha/MANUAL.TXT", "alpha/NOTES", "alpha/README.TXT", "alpha/SCORES.DAT", "beta/",
                "beta/PLAIN.BAS", "flat/", "flat/README.TXT", "fm7/", "fm7/PROG"}));
  // Each file named before its listing, in the byte order of the paths.
  std::vector<std::string> named;
  for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = r.out.substr(at, end - at);
    if (!line.empty() && line.back() == ':') named.push_back(line);
  }
  EXPECT_EQ(named, (std::vector<std::string>{
                       c.path("games/alpha.d88") + ":", c.path("games/beta.fdi") + ":",
                       c.path("more/alpha.d88") + ":", c.path("more/deeper/flat") + ":",
                       c.path("more/fm7.d77") + ":"}));
  EXPECT_NE(r.err.find("d88unpack: image files read: 5, disks: 6, files written: 10, skipped: 4, "
                       "failed: 0\n"),
            std::string::npos)
      << r.err;
}

// With -s each disk has its folder inside the file's; whole disks go there
// as NN.d88; -l writes nothing at all.
TEST(ManyRun, KeepsTheFileFolderUnderEveryOutput) {
  const Collection c;
  const RunResult perDisk = c.run({"-m", "-s", "-C", "out", c.path("games/alpha.d88")});
  ASSERT_EQ(perDisk.status, 0) << perDisk.err;
  EXPECT_TRUE(fs::is_regular_file(c.cwd / "out" / "alpha" / "01" / "README.TXT"));
  EXPECT_TRUE(fs::is_regular_file(c.cwd / "out" / "alpha" / "02" / "MANUAL.TXT"));
  const RunResult split =
      c.run({"-m", "--split", "-C", "whole", c.path("games/alpha.d88"), c.path("more/alpha.d88")});
  ASSERT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(treeOf(c.cwd / "whole"),
            (std::vector<std::string>{"alpha.d88/", "alpha.d88/01.d88", "alpha/", "alpha/01.d88",
                                      "alpha/02.d88"}));
  const RunResult listed = c.run({"-m", "-l", "ROOT"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(
      treeOf(c.cwd),
      (std::vector<std::string>{
          "out/", "out/alpha/", "out/alpha/01/", "out/alpha/01/DATA.BIN", "out/alpha/01/HELLO.BAS",
          "out/alpha/01/NOTES", "out/alpha/01/README.TXT", "out/alpha/02/",
          "out/alpha/02/MANUAL.TXT", "out/alpha/02/SCORES.DAT", "whole/", "whole/alpha.d88/",
          "whole/alpha.d88/01.d88", "whole/alpha/", "whole/alpha/01.d88", "whole/alpha/02.d88"}));
}

// A named file that holds no image fails, as one that cannot be opened does;
// the others are still read. A file's folder that is a link is not followed.
TEST(ManyRun, FailsWhereANamedOperandHoldsNoImage) {
  const Collection c;
  const RunResult r =
      c.run({"-m", "-l", c.path("notes.txt"), c.path("games/beta.fdi"), c.path("missing.d88")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(c.path("notes.txt") + ": not a disk image\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("PLAIN.BAS"), std::string::npos);
  EXPECT_NE(r.err.find("image files read: 2, disks: 1, files written: 0, skipped: 0, failed: 2"),
            std::string::npos)
      << r.err;
  fs::create_directories(c.dir / "elsewhere");
  fs::create_directories(c.cwd / "out");
  fs::create_directory_symlink(c.dir / "elsewhere", c.cwd / "out" / "beta");
  const RunResult linked = c.run({"-m", "-C", "out", c.path("games/beta.fdi")});
  EXPECT_EQ(linked.status, 1);
  EXPECT_TRUE(fs::is_empty(c.dir / "elsewhere"));
}

// A folder's entries go in the byte order of their names, a subfolder's
// files where its name falls; operands in the order given.
TEST(ManyRun, TakesFilesInTheByteOrderOfTheirNames) {
  fixture::ScratchDir dir;
  const fs::path root = dir / "c";
  fs::create_directories(root / "m");
  fs::create_directories(dir / "cwd");
  for (const char* name : {"a.d88", "Z.d88", "_.d88", "m/x.d88", "m.d88", "\xE3\x81\x82.d88"}) {
    fixture::writeFile(root / name, fixture::sampleImage());
  }
  fixture::writeFile(dir / "last.d88", fixture::sampleImage());
  const RunResult r = fixture::runTool(
      {"-m", "-l", "-d", "1", (dir / "last.d88").string(), root.string()}, dir / "cwd");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string named;
  for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = r.out.substr(at, end - at);
    if (!line.empty() && line.back() == ':')
      named += line.substr(dir.path().string().size()) + "\n";
  }
  // "m" sorts before "m.d88": the folder's files come first.
  EXPECT_EQ(named,
            "/last.d88:\n/c/Z.d88:\n/c/_.d88:\n/c/a.d88:\n/c/m/x.d88:\n/c/m.d88:\n"
            "/c/\xE3\x81\x82.d88:\n");
}

// -N and -d select across the collection: what selects nothing in one file
// is no failure, what selects nothing in any is told once and fails.
TEST(ManyRun, SelectsNamesAndDisksAcrossTheFiles) {
  const Collection c;
  const RunResult plain = c.run({"-m", "-l", "-N", "plain.bas", "-N", "GAME.*", "ROOT"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("PLAIN.BAS"), std::string::npos);
  EXPECT_NE(plain.out.find("GAME.BIN"), std::string::npos);
  EXPECT_EQ(plain.out.find("README.TXT"), std::string::npos);
  const RunResult none = c.run({"-m", "-l", "-N", "NOPE", "-N", "PLAIN.BAS", "ROOT"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err.substr(0, none.err.find("d88unpack: image")), "NOPE: not found\n");
  const RunResult second = c.run({"-m", "-l", "-d", "2", "ROOT"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("MANUAL.TXT"), std::string::npos);
  const RunResult third = c.run({"-m", "-l", "-d", "2,3", "ROOT"});
  EXPECT_EQ(third.status, 1);
  EXPECT_EQ(third.err.substr(0, third.err.find("d88unpack: image")), "disk 3: not in the file\n");
}

// Every message about what an image holds begins with the image's path; the
// messages about the file itself name it already.
TEST(ManyRun, LeadsEachMessageWithItsFile) {
  fixture::ScratchDir dir;
  fixture::FormattedDisk disk(4);
  const int start = disk.addFile("BROKEN", "BIN", fixture::pattern(3000, 3));
  disk.addFile("GOOD", "TXT", fixture::pattern(100, 4));
  disk.removeSector(start + 2);
  fs::create_directories(dir / "games");
  const fs::path broken = dir / "games" / "broken.d88";
  fixture::writeFile(broken, fixture::build({disk.image(), disk.image()}));
  fixture::writeFile(dir / "games" / "alpha.d88", fixture::sampleImage());
  fs::create_directories(dir / "cwd" / "out" / "alpha" / "NOTES");  // in the way of a file
  const std::string alpha = (dir / "games" / "alpha.d88").string();
  const std::string written =
      fixture::kWriteFailureUtf8.substr(0, fixture::kWriteFailureUtf8.size() - 1);
  const struct {
    std::string locale;
    std::vector<std::string> lines;  // among the messages, each whole
  } cases[] = {
      {"C", {alpha + ": out/alpha/NOTES: " + written, broken.string() + ": BROKEN.BIN: damaged"}},
      // The detailed style keeps the program's name first.
      {"C.UTF-8",
       {"d88unpack: " + alpha + ": disk 1: out/alpha/NOTES: cannot write (Is a directory)",
        broken.string() + ": disk 1: BROKEN.BIN: damaged",
        broken.string() + ": disk 2: BROKEN.BIN: damaged"}},
  };
  for (const auto& c : cases) {
    fixture::RunSetup setup;
    setup.locale = c.locale;
    const RunResult r =
        fixture::runToolWith(setup, {"-m", "-C", "out", (dir / "games").string()}, dir / "cwd");
    EXPECT_EQ(r.status, 1) << c.locale;
    for (const std::string& line : c.lines) {
      EXPECT_NE(("\n" + r.err).find("\n" + line + "\n"), std::string::npos)
          << c.locale << ": " << line << "\n"
          << r.err;
    }
  }
}

// Every --json object names its file, whatever it tells of.
TEST(ManyRun, NamesTheFileInEveryJsonObject) {
  const Collection c;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-l"}, {"--sectors"}, {"--tracks"}, {"--raw", "-C", "raw"}}) {
    std::vector<std::string> all = {"-m", "--json"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("ROOT");
    const RunResult r = c.run(all);
    EXPECT_EQ(r.status, 0) << args[0] << r.err;
    EXPECT_EQ(fixture::jq(".file", r.out), fixture::jq("select(.file) | .file", r.out)) << args[0];
    const std::string files = fixture::jq("[.file] | unique | .[]", r.out);
    EXPECT_EQ(fixture::jq("select(.disk and (.entry | not) and (.record | not) and (.track | not) "
                          "and (.raw | not)) | .file",
                          r.out),
              c.path("games/alpha.d88") + "\n" + c.path("games/alpha.d88") + "\n" +
                  c.path("games/beta.fdi") + "\n" + c.path("more/alpha.d88") + "\n" +
                  c.path("more/deeper/flat") + "\n" + c.path("more/fm7.d77") + "\n")
        << args[0];
  }
  // A path that is no UTF-8 (a Shift-JIS name) keeps the JSON valid: its
  // high bytes as \u00XX, as names without -u are.
  const std::string sjis = "\x83\x51\x81\x5b\x83\x80.d88";
  fixture::writeFile(c.dir / sjis, fixture::sampleImage());
  const RunResult odd = c.run({"-m", "--json", "-l", "-d", "1", (c.dir / sjis).string()});
  EXPECT_EQ(odd.status, 0) << odd.err;
  EXPECT_NE(odd.out.find("\\u0083Q\\u0081[\\u0083\\u0080.d88\", \"disk\": 1"), std::string::npos)
      << odd.out;
  // So does one that only looks like UTF-8: a surrogate's bytes.
  const std::string surrogate =
      "a\xED\xA0\x80"
      "b.d88";
  fixture::writeFile(c.dir / surrogate, fixture::sampleImage());
  const RunResult near = c.run({"-m", "--json", "-l", "-d", "1", (c.dir / surrogate).string()});
  EXPECT_EQ(near.status, 0) << near.err;
  EXPECT_NE(near.out.find("a\\u00ed\\u00a0\\u0080b.d88\", \"disk\": 1"), std::string::npos)
      << near.out;
  // A single file's objects stay as they were.
  const RunResult single = c.run({"--json", "-l", c.path("games/alpha.d88")});
  EXPECT_EQ(single.out.find("\"file\": "), std::string::npos);
}

// The summary is translated where the messages are.
TEST(ManyRun, TellsTheSummaryInTheUsersLanguage) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the console's code page decides there";
  const Collection c;
  fixture::RunSetup setup;
  setup.locale = "ja_JP.UTF-8";
  const RunResult r = fixture::runToolWith(setup, {"-m", "-l", c.path("games")}, c.cwd);
  if (r.err.find("image files read") != std::string::npos && std::getenv("CI") == nullptr) {
    GTEST_SKIP() << "no ja_JP.UTF-8 locale";
  }
  EXPECT_EQ(r.err,
            "d88unpack: 読んだイメージファイル: 2、ディスク: 3、書き出したファイル: 0、"
            "飛ばしたもの: 0、失敗: 0\n");
}

// -j 8 gives what -j 1 gives, byte for byte: the listing, the JSON, the
// messages of damaged and foreign files, the files written and the status.
TEST(ManyRun, ReadsAtOnceWhatOneAtATimeReads) {
  fixture::ScratchDir dir;
  const fs::path root = dir / "collection";
  for (int k = 0; k < 24; ++k) {
    const fs::path folder = root / ("part" + std::to_string(k % 3));
    fs::create_directories(folder);
    fixture::FormattedDisk disk(4 + k % 4);
    const int start = disk.addFile(
        "FILE" + std::to_string(k), "BIN",
        fixture::pattern(500 + 300 * static_cast<std::size_t>(k), static_cast<std::uint32_t>(k)));
    disk.addFile("README", "TXT", fixture::pattern(700, 99));
    // Small files, so that jobs open and end many at once.
    for (int f = 0; f < 10; ++f) disk.addFile("SMALL" + std::to_string(f), "DAT", Bytes(40, 7));
    if (k % 5 == 2) disk.removeSector(start + 1);  // FILEk.BIN: damaged
    const std::string name = "disk" + std::to_string(k) + (k % 7 == 3 ? ".fdi" : ".d88");
    fixture::writeFile(folder / name, fixture::build({disk.image("D" + std::to_string(k))}));
    if (k % 6 == 1) fixture::writeFile(folder / ("notes" + std::to_string(k)), Bytes(3000, 'n'));
  }
  fixture::writeFile(dir / "named.txt", Bytes(3000, 't'));
  // An archive of two of them, read as one file.
  if (!fixture::toolIsWindows() && fixture::haveCommand("zip")) {
    const std::string zip = "cd '" + (root / "part0").string() + "' && zip -q ../part1/pack.zip ";
    ASSERT_EQ(std::system((zip + "disk0.d88 disk3.fdi").c_str()), 0);
  }
  for (const std::vector<std::string>& options : {std::vector<std::string>{},
                                                  {"-s"},
                                                  {"-l"},
                                                  {"-L"},
                                                  {"--json"},
                                                  {"-t", "--json"},
                                                  {"--split"},
                                                  {"-N", "README.TXT"}}) {
    std::map<std::string, RunResult> results;
    for (const char* jobs : {"1", "8"}) {
      const fs::path cwd = dir / (std::string("out") + jobs);
      fs::remove_all(cwd);
      fs::create_directories(cwd);
      std::vector<std::string> args = {"-m", "-j", jobs, "-C", "dest"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(root.string());
      args.push_back((dir / "named.txt").string());
      fixture::RunSetup setup;
      setup.locale = "C.UTF-8";
      results[jobs] = fixture::runToolWith(setup, args, cwd);
    }
    const std::string what = options.empty() ? "no option" : options[0];
    const RunResult& one = results["1"];
    const RunResult& eight = results["8"];
    EXPECT_EQ(one.status, 1) << what;
    EXPECT_EQ(eight.status, one.status) << what;
    EXPECT_EQ(eight.out, one.out) << what;
    EXPECT_EQ(eight.err, one.err) << what;
    if (what == "no option" || what == "-s" || what == "-t") {  // the runs that read the files
      EXPECT_NE(one.err.find("damaged"), std::string::npos) << what << one.err;
    }
    EXPECT_EQ(fixture::filesIn(dir / "out8"), fixture::filesIn(dir / "out1")) << what;
  }
}

// An archive is one file of the collection: its folder named after it, its
// members' disks numbered on as in a single run (-s: 01, 02, ...), each
// message led by "ARCHIVE/MEMBER", each JSON object naming the member. An
// archive found in a folder that holds no disk image is skipped; a named one
// fails.
TEST(ManyRun, ReadsArchivesAsFilesOfTheCollection) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "this build reads no archives";
  if (!fixture::haveCommand("zip")) {
    ADD_FAILURE() << "zip is not installed";
    return;
  }
  fixture::ScratchDir dir;
  const fs::path root = dir / "collection";
  fs::create_directories(root);
  fs::create_directories(dir / "cwd");
  fixture::FormattedDisk disk(4);
  const int start = disk.addFile("BROKEN", "BIN", fixture::pattern(3000, 3));
  disk.removeSector(start + 2);
  fixture::writeFile(dir / "DISK A.d88", fixture::sampleImage());
  fixture::writeFile(dir / "DISK B.d88", fixture::build({disk.image()}));
  fixture::writeFile(dir / "readme.txt", Bytes(100, 'r'));
  const std::string zip = "cd '" + dir.path().string() + "' && zip -q ";
  ASSERT_EQ(std::system((zip + "collection/game.zip 'DISK A.d88' 'DISK B.d88'").c_str()), 0);
  ASSERT_EQ(std::system((zip + "collection/docs.zip readme.txt").c_str()), 0);
  ASSERT_EQ(std::system((zip + "named.zip readme.txt").c_str()), 0);
  const std::string game = (root / "game.zip").string();
  const RunResult r = fixture::runTool({"-m", "-s", "-C", "out", root.string()}, dir / "cwd");
  EXPECT_EQ(r.status, 1);  // BROKEN.BIN
  EXPECT_EQ(treeOf(dir / "cwd" / "out"),
            (std::vector<std::string>{"game/", "game/01/", "game/01/DATA.BIN", "game/01/HELLO.BAS",
                                      "game/01/NOTES", "game/01/README.TXT", "game/02/",
                                      "game/02/MANUAL.TXT", "game/02/SCORES.DAT", "game/03/",
                                      "game/03/BROKEN.BIN"}));
  EXPECT_NE(r.err.find(game + "/DISK B.d88: BROKEN.BIN: damaged\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("image files read: 1, disks: 3, files written: 7, skipped: 1, failed: 1"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.rfind(game + ":\n", 0), 0u) << r.out;
  const RunResult json = fixture::runTool({"-m", "--json", "-l", root.string()}, dir / "cwd");
  EXPECT_EQ(fixture::jq("select(.entry == null) | .file + \" \" + .member", json.out),
            game + " DISK A.d88\n" + game + " DISK A.d88\n" + game + " DISK B.d88\n");
  const RunResult named = fixture::runTool({"-m", "-l", (dir / "named.zip").string()}, dir / "cwd");
  EXPECT_EQ(named.status, 1);
  EXPECT_NE(named.err.find("failed: 1"), std::string::npos) << named.err;
}

// A listing that cannot be written is told once, at the end, whatever -j.
TEST(ManyRun, TellsAFailedListingOnce) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Collection c;
  std::string first;
  for (const char* jobs : {"1", "8"}) {
    const RunResult r =
        fixture::runToolInto("/dev/full", {"-m", "-j", jobs, "-C", jobs, c.root.string()}, c.cwd);
    EXPECT_EQ(r.status, 1) << jobs;
    EXPECT_EQ(r.err.find("standard output"), r.err.rfind("standard output")) << r.err;
    EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
    if (first.empty()) first = r.err;
    EXPECT_EQ(r.err, first) << jobs;
  }
}

TEST(ManyRun, RefusesWrongCommandLines) {
  const Collection c;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-j", "2", "ROOT"},
                                               {"-m", "-j", "0", "ROOT"},
                                               {"-m", "-j", "65", "ROOT"},
                                               {"-m", "-j", "2x", "ROOT"},
                                               {"-m", "-"}}) {
    const RunResult r = c.run(args);
    EXPECT_EQ(r.status, 1) << args[0] << args[1];
    EXPECT_NE(r.err.find("Try 'd88unpack --help'."), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
