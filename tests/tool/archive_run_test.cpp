// Disk images inside archives and compressed files, end to end: each kind
// reads as the plain image does, members in their order and numbered on,
// and hostile members (too large, encrypted, links, archives in the
// archive, climbing names) are told of and never followed.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container_files.h"
#include "foreign_files.h"
#include "formatted_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

// A disk of the default layout with two files.
fixture::Image flatImage(const std::string& name, std::uint32_t seed) {
  fixture::FormattedDisk disk(80);
  disk.addFile("README", "TXT", fixture::pattern(3000, seed));
  disk.addFile("GAME", "BIN", fixture::pattern(20000, seed + 1));
  return disk.image(name);
}

// Runs `command` in `folder`, the test failing where it fails.
void shell(const fs::path& folder, const std::string& command) {
  ASSERT_EQ(std::system(("cd '" + folder.string() + "' && " + command).c_str()), 0) << command;
}

// The tool run with `args` in a fresh folder `out` below `dir`.
struct ToolRun {
  ToolRun(const fs::path& dir, const std::string& name, std::vector<std::string> args)
      : out(dir / ("run " + name)) {
    fs::create_directory(out);
    result = fixture::runTool(args, out);
  }
  fs::path out;
  RunResult result;
  std::map<std::string, Bytes> outputs() const { return fixture::filesIn(out); }
};

// The tools that make the archives, each found or the test fails.
bool haveTools(const std::vector<const char*>& tools) {
  bool all = true;
  for (const char* tool : tools) {
    if (!fixture::haveCommand(tool)) {
      ADD_FAILURE() << tool << " is not installed";
      all = false;
    }
  }
  return all;
}

class ArchiveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (fixture::toolIsWindows()) GTEST_SKIP() << "this build reads no archives";
  }
  fixture::ScratchDir dir;
};

TEST_F(ArchiveRun, EveryKindReadsAsThePlainImage) {
  if (!haveTools({"zip", "7z", "lha", "gcab", "tar", "gzip", "bzip2", "xz", "zstd"})) return;
  fixture::writeFile(dir / "disk.d88", fixture::build({flatImage("ONE", 1), flatImage("TWO", 5)}));
  // A headerless disk whose first sector is zeros: compressed, never taken
  // for an empty tar archive.
  fixture::FormattedDisk zeros(80, 0x00);
  zeros.addFile("DATA", "BIN", fixture::pattern(5000, 9));
  fixture::writeFile(dir / "zeros.2hd", fixture::rawOf(zeros.image()));
  const struct {
    const char* command;
    const char* archive;
  } kinds[] = {
      {"zip -q a.zip disk.d88", "a.zip"},
      {"zip -q -0 stored.zip disk.d88", "stored.zip"},
      {"7z a -bd -bso0 a.7z disk.d88", "a.7z"},
      {"lha aq a.lzh disk.d88 >/dev/null", "a.lzh"},
      {"gcab -c a.cab disk.d88", "a.cab"},
      {"tar cf a.tar disk.d88", "a.tar"},
      {"tar czf a.tar.gz disk.d88", "a.tar.gz"},
      {"tar cjf a.tar.bz2 disk.d88", "a.tar.bz2"},
      {"tar cJf a.tar.xz disk.d88", "a.tar.xz"},
      {"tar cf - disk.d88 | zstd -q > a.tar.zst", "a.tar.zst"},
      {"gzip -c disk.d88 > disk.d88.gz", "disk.d88.gz"},
      {"xz -c disk.d88 > disk.d88.xz", "disk.d88.xz"},
      {"bzip2 -c disk.d88 > disk.d88.bz2", "disk.d88.bz2"},
      {"zstd -q -c disk.d88 > disk.d88.zst", "disk.d88.zst"},
  };
  const std::vector<std::vector<std::string>> runs = {
      {}, {"-F", "auto", "-l"}, {"-v", "-l"}, {"-s"}, {"-L"}, {"--json"}, {"-d", "2", "--raw"}};
  for (std::size_t r = 0; r < runs.size(); ++r) {
    std::vector<std::string> args = runs[r];
    args.push_back((dir / "disk.d88").string());
    const ToolRun plain(dir.path(), "plain" + std::to_string(r), args);
    ASSERT_EQ(plain.result.status, 0);
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(k.archive) + " with run " + std::to_string(r));
      if (r == 0) shell(dir.path(), k.command);
      args.back() = (dir / k.archive).string();
      const ToolRun archived(dir.path(), std::string(k.archive) + std::to_string(r), args);
      EXPECT_EQ(archived.result.status, 0);
      EXPECT_EQ(archived.result.err, "");
      EXPECT_EQ(archived.result.out, plain.result.out);
      EXPECT_EQ(archived.outputs(), plain.outputs());
    }
  }
  shell(dir.path(), "gzip -c zeros.2hd > zeros.2hd.gz");
  const ToolRun plain(dir.path(), "zeros", {(dir / "zeros.2hd").string()});
  const ToolRun gzipped(dir.path(), "zeros.gz", {(dir / "zeros.2hd.gz").string()});
  EXPECT_EQ(plain.result.status, 0);
  EXPECT_EQ(gzipped.result.status, 0);
  EXPECT_EQ(gzipped.result.err, "");
  EXPECT_EQ(gzipped.outputs(), plain.outputs());
  EXPECT_EQ(plain.outputs().size(), 1u);
}

// Members are read in the archive's order, their images numbered on for -d,
// -s and messages; members that hold no image are passed over (named with -v).
TEST_F(ArchiveRun, MembersInOrderNumberedOn) {
  if (!haveTools({"zip"})) return;
  fixture::writeFile(dir / "b.d88", fixture::build({flatImage("B1", 1), flatImage("B2", 3)}));
  fixture::writeFile(dir / "a.d88", fixture::build({flatImage("A1", 5)}));
  fixture::writeFile(dir / "notes.txt", Bytes(900, 'x'));
  shell(dir.path(), "zip -q set.zip b.d88 notes.txt a.d88");
  const std::string set = (dir / "set.zip").string();
  // The order the members hold, not their names'.
  const ToolRun all(dir.path(), "all", {"-v", "-l", set});
  EXPECT_EQ(all.result.status, 0);
  EXPECT_EQ(all.result.err, set + "/notes.txt: not a disk image; skipped\n");
  std::vector<std::string> names;
  for (std::size_t at = all.result.out.find("NAME:"); at != std::string::npos;
       at = all.result.out.find("NAME:", at + 1)) {
    names.push_back(all.result.out.substr(at + 5, 2));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"B1", "B2", "A1"}));
  EXPECT_NE(all.result.out.find("DISK:03 "), std::string::npos);
  // Without -v the member is passed over quietly.
  const ToolRun quiet(dir.path(), "quiet", {"-l", set});
  EXPECT_EQ(quiet.result.err, "");
  // From standard input, a pipe, as from the file.
  const Bytes zip = fixture::readFile(dir / "set.zip");
  const RunResult piped =
      fixture::runTool({"-v", "-l", "-"}, dir.path(), std::string(zip.begin(), zip.end()));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, all.result.out);
  EXPECT_EQ(piped.err, "standard input/notes.txt: not a disk image; skipped\n");
  // -d 3 is the third image, the first of the second image member.
  const ToolRun third(dir.path(), "third", {"-v", "-l", "-d", "3", set});
  EXPECT_EQ(third.result.status, 0);
  EXPECT_NE(third.result.out.find("DISK:03 "), std::string::npos);
  EXPECT_NE(third.result.out.find("NAME:A1"), std::string::npos);
  EXPECT_EQ(third.result.out.find("NAME:B"), std::string::npos);
  // -s gives each image its folder by that number.
  const ToolRun split(dir.path(), "split", {"-s", set});
  EXPECT_EQ(split.result.status, 0);
  const auto files = split.outputs();
  for (const char* name : {"01/README.TXT", "02/GAME.BIN", "03/README.TXT"}) {
    EXPECT_EQ(files.count(name), 1u) << name;
  }
  EXPECT_EQ(files.size(), 6u);
  // Past the last image: the number is in no member.
  const ToolRun fourth(dir.path(), "fourth", {"-l", "-d", "4", set});
  EXPECT_EQ(fourth.result.status, 1);
  EXPECT_EQ(fourth.result.err, "disk 4: not in the file\n");
  // Messages about what a member's images hold begin with the member's name;
  // under -t, the test of each member's files too.
  fixture::writeFile(dir / "blank.d88", fixture::build({fixture::Image{}}));
  shell(dir.path(), "zip -q blank.zip a.d88 blank.d88");
  const std::string blank = (dir / "blank.zip").string();
  const ToolRun automatic(dir.path(), "automatic", {"-F", "auto", "-l", blank});
  EXPECT_EQ(automatic.result.status, 0);
  EXPECT_EQ(automatic.result.err, blank + "/blank.d88: disk 2: no file system found\n");
  const ToolRun tested(dir.path(), "tested", {"-t", set});
  EXPECT_EQ(tested.result.status, 0);
  EXPECT_EQ(tested.result.err, "");
  EXPECT_TRUE(tested.outputs().empty());
  // An archive with no image member at all.
  shell(dir.path(), "zip -q none.zip notes.txt");
  const ToolRun none(dir.path(), "none", {"-l", (dir / "none.zip").string()});
  EXPECT_EQ(none.result.status, 1);
  EXPECT_EQ(none.result.err, (dir / "none.zip").string() + ": no disk image in the archive\n");
}

// Hostile members are told of and skipped; the images beside them are read,
// and nothing lands outside the destination.
TEST_F(ArchiveRun, HostileMembers) {
  if (!haveTools({"zip"})) return;
  fixture::writeFile(dir / "disk.d88", fixture::build({flatImage("ONE", 1)}));
  const ToolRun plain(dir.path(), "plain", {"-l", (dir / "disk.d88").string()});
  fs::create_directories(dir / "deep" / "er");
  // A ZIP bomb: 300 MiB of zeros, whose header tells its size; and one made
  // from a pipe, whose sizes only the central directory tells.
  shell(dir.path(),
        "head -c 300M /dev/zero > zeros.d88 && zip -q -9 bomb.zip zeros.d88 disk.d88 && "
        "head -c 300M /dev/zero | zip -q -9 > piped.zip && rm zeros.d88 && "
        "zip -q -P secret locked.zip disk.d88 && "
        "ln -s disk.d88 link.d88 && zip -q -y linked.zip link.d88 && "
        "zip -q plain.zip disk.d88 && zip -q nested.zip plain.zip && "
        "cd deep/er && zip -q ../../climbing.zip ../../disk.d88 \"$PWD/../../disk.d88\"");
  const struct {
    const char* archive;
    const char* member;
    const char* told;
    bool imageBeside;
  } cases[] = {
      {"bomb.zip", "zeros.d88", "larger than 256 MiB; not read", true},
      {"piped.zip", "-", "larger than 256 MiB; not read", false},
      {"locked.zip", "disk.d88", "encrypted; not read", false},
      {"linked.zip", "link.d88", "a link; not read", false},
      {"nested.zip", "plain.zip", "an archive in the archive; not read", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string archive = (dir / c.archive).string();
    const ToolRun run(dir.path(), c.archive, {"-l", archive});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.out, c.imageBeside ? plain.result.out : "");
    EXPECT_EQ(run.result.err,
              archive + "/" + c.member + ": " + c.told + "\n" +
                  (c.imageBeside ? "" : archive + ": no disk image in the archive\n"));
  }
  // Climbing and absolute member names: read as any other, the files
  // written by their entries' names inside the destination.
  const std::string climbing = (dir / "climbing.zip").string();
  const ToolRun climbed(dir.path(), "climbed", {climbing});
  EXPECT_EQ(climbed.result.status, 0);
  EXPECT_EQ(climbed.result.err, "");
  const auto files = climbed.outputs();
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files.count("README.TXT"), 1u);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().filename(), "README.TXT") << "written outside the destination";
  }
  // A gzip bomb tells no size: the copy stops at the bound.
  shell(dir.path(), "head -c 300M /dev/zero | gzip -1 > bomb.gz");
  const ToolRun gzipped(dir.path(), "gzipped", {"-l", (dir / "bomb.gz").string()});
  EXPECT_EQ(gzipped.result.status, 1);
  EXPECT_EQ(gzipped.result.err, (dir / "bomb.gz").string() + ": larger than 256 MiB; not read\n" +
                                    (dir / "bomb.gz").string() + ": not a disk image\n");
}

// A member's name, stored by whoever made the archive, is masked on a
// terminal as any other name is; a pipe gets its bytes.
TEST_F(ArchiveRun, MemberNamesMaskedOnATerminal) {
  if (!haveTools({"zip"})) return;
  shell(dir.path(), "printf 'text' > \"$(printf 'a\\033[2Jb.txt')\" && zip -q names.zip a*b.txt");
  fixture::RunSetup terminal;
  terminal.stderrTerminal = true;
  const RunResult shown = fixture::runToolWith(terminal, {"-v", "-l", "names.zip"}, dir.path());
  EXPECT_EQ(shown.err,
            "names.zip/a?[2Jb.txt: not a disk image; skipped\n"
            "names.zip: no disk image in the archive\n");
  const RunResult piped = fixture::runTool({"-v", "-l", "names.zip"}, dir.path());
  EXPECT_EQ(piped.err,
            "names.zip/a\033[2Jb.txt: not a disk image; skipped\n"
            "names.zip: no disk image in the archive\n");
}

// The run's output budget counts the bytes of the members read, not the
// archive's: a disk of zeros compresses to far less than it holds.
TEST_F(ArchiveRun, BudgetCountsTheMembers) {
  if (!haveTools({"zip"})) return;
  fixture::FormattedDisk disk(80);
  for (int k = 0; k < 10; ++k) disk.addFile("ZEROS" + std::to_string(k), "BIN", Bytes(60000, 0));
  fixture::writeFile(dir / "zeros.d88", fixture::build({disk.image("Z")}));
  shell(dir.path(), "zip -q -9 zeros.zip zeros.d88");
  ASSERT_LT(fs::file_size(dir / "zeros.zip"), 600000u / 2);
  const ToolRun plain(dir.path(), "plain", {(dir / "zeros.d88").string()});
  const ToolRun zipped(dir.path(), "zipped", {(dir / "zeros.zip").string()});
  EXPECT_EQ(zipped.result.status, 0);
  EXPECT_EQ(zipped.result.err, "");
  EXPECT_EQ(zipped.outputs(), plain.outputs());
  EXPECT_EQ(zipped.outputs().size(), 10u);
}

// A corrupt archive is told of, with the images read before the damage.
TEST_F(ArchiveRun, CorruptArchives) {
  if (!haveTools({"zip", "tar", "gzip"})) return;
  fixture::writeFile(dir / "disk.d88", fixture::build({flatImage("ONE", 1)}));
  shell(dir.path(),
        "cp disk.d88 second.d88 && zip -q -0 two.zip disk.d88 second.d88 && "
        "tar czf two.tgz disk.d88 second.d88");
  const Bytes zip = fixture::readFile(dir / "two.zip");
  // Cut inside the second member: the first is read, the second is damaged.
  fixture::writeFile(dir / "cut.zip", Bytes(zip.begin(), zip.begin() + zip.size() * 3 / 4));
  const Bytes tgz = fixture::readFile(dir / "two.tgz");
  fixture::writeFile(dir / "cut.tgz", Bytes(tgz.begin(), tgz.begin() + tgz.size() * 3 / 4));
  const ToolRun plain(dir.path(), "plain", {"-l", (dir / "disk.d88").string()});
  const std::string cutZip = (dir / "cut.zip").string();
  const ToolRun zipRun(dir.path(), "cut.zip", {"-l", cutZip});
  EXPECT_EQ(zipRun.result.status, 1);
  EXPECT_EQ(zipRun.result.out, plain.result.out);
  EXPECT_EQ(zipRun.result.err.rfind(cutZip + "/second.d88: damaged archive; not read further (", 0),
            0u)
      << zipRun.result.err;
  // A compressed stream cut short: where it ends, the run tells and fails.
  const std::string cutTgz = (dir / "cut.tgz").string();
  const ToolRun tgzRun(dir.path(), "cut.tgz", {"-l", cutTgz});
  EXPECT_EQ(tgzRun.result.status, 1);
  EXPECT_EQ(tgzRun.result.err.rfind(cutTgz + "/", 0), 0u) << tgzRun.result.err;
  EXPECT_NE(tgzRun.result.err.find(".d88: damaged archive; not read further ("), std::string::npos)
      << tgzRun.result.err;
}

}  // namespace

// In a build that reads no archives, an archive is named and refused.
TEST(ArchiveAbsent, ArchivesAreNotRead) {
  if (!fixture::toolIsWindows()) GTEST_SKIP() << "this build reads archives";
  fixture::ScratchDir dir;
  fixture::writeFile(dir / "disk.zip", fixture::foreignFile(fixture::Foreign::zip, 5000));
  const RunResult run = fixture::runTool({"-l", "disk.zip"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "disk.zip: archives are not read by this build\n");
}
