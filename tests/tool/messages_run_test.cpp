// Messages in the user's encoding, the hint of another layout, selection as
// tar does it, and standard input: through the real executable.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container_files.h"
#include "expected_messages.h"
#include "formatted_disk.h"
#include "locales.h"
#include "mtools_volume.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::Locales;
using fixture::RunResult;
using fixture::RunSetup;
namespace fs = std::filesystem;

RunSetup inLocale(const std::string& locale) {
  RunSetup setup;
  setup.locale = locale;
  return setup;
}

// In the C and POSIX locales, and one that is not UTF-8, the bytes stay what
// they always were; in a UTF-8 locale each message names its file and the
// system's reason, in English, or in Japanese where the language is Japanese.
TEST(MessagesRun, FollowTheLocale) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the console's code page decides there";
  fixture::FormattedDisk disk(2);
  disk.addFile("BLOCK", "", Bytes(10, 1));
  fixture::UnpackRun run(fixture::build({disk.image()}), false);
  fs::create_directory(run.out / "BLOCK");
  const std::string image = run.imagePath.string();
  Locales locales;
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string plain;     // in the C locale, byte for byte as always
    std::string english;   // in C.UTF-8 and en_US.UTF-8
    std::string japanese;  // in ja_JP.UTF-8, up to the system's reason
  } cases[] = {
      {"a missing file",
       {"nothere.d88"},
       fixture::kOpenFailure,
       "d88unpack: nothere.d88: cannot open (No such file or directory)\n",
       "d88unpack: nothere.d88: ファイルをオープンできません ("},
      {"a folder",
       {"."},
       fixture::kOpenFailure,
       "d88unpack: .: cannot open (Is a directory)\n",
       "d88unpack: .: ファイルをオープンできません ("},
      {"a file that cannot be written",
       {image},
       "BLOCK: " + fixture::kWriteFailure,
       "d88unpack: BLOCK: cannot write (Is a directory)\n",
       "d88unpack: BLOCK: ファイルを書き込めません ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunSetup setup = inLocale("C");
    setup.input = "x";  // standard input a pipe
    const RunResult plain = fixture::runToolWith(setup, c.args, run.out);
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, c.plain);
    setup.locale = "POSIX";
    EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, c.plain);
    if (locales.have("ja_JP.EUC-JP")) {  // Japanese, but not UTF-8: the bytes as always
      setup.locale = "ja_JP.EUC-JP";
      EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, c.plain);
    }
    setup.locale = "C.UTF-8";
    const RunResult utf8 = fixture::runToolWith(setup, c.args, run.out);
    EXPECT_EQ(utf8.status, 1);
    EXPECT_EQ(utf8.err, c.english);
    if (locales.have("en_US.UTF-8")) {
      setup.locale = "en_US.UTF-8";
      EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, c.english);
    }
    if (locales.have("ja_JP.UTF-8")) {  // the reason in the user's language too
      setup.locale = "ja_JP.UTF-8";
      const RunResult japanese = fixture::runToolWith(setup, c.args, run.out);
      EXPECT_EQ(japanese.status, 1);
      EXPECT_EQ(japanese.err.rfind(c.japanese, 0), 0u) << japanese.err;
      EXPECT_EQ(japanese.err.back(), '\n');
    }
  }
  // -u in the C locale: UTF-8 texts without names, as always. The bare usage
  // line stays one line there; in a UTF-8 locale it points to --help, under
  // the name the program was started by.
  EXPECT_EQ(fixture::runToolWith(inLocale("C"), {"-u", "nothere.d88"}, run.out).err,
            fixture::kOpenFailureUtf8);
  const std::string program = fixture::toolPath();
  EXPECT_EQ(fixture::runToolWith(inLocale("C"), {}, run.out).err,
            "Usage: " + program + " [d88file]\n");
  EXPECT_EQ(fixture::runToolWith(inLocale("POSIX"), {}, run.out).err,
            "Usage: " + program + " [d88file]\n");
  EXPECT_EQ(fixture::runToolWith(inLocale("C.UTF-8"), {}, run.out).err,
            "Usage: " + program + " [d88file]\nTry '" + program + " --help'.\n");
  if (locales.have("ja_JP.UTF-8")) {
    EXPECT_EQ(fixture::runToolWith(inLocale("ja_JP.UTF-8"), {}, run.out).err,
              "使い方: " + program + " [d88file]\n'" + program + " --help' を参照してください。\n");
  }
  if (!locales.missing().empty()) GTEST_SKIP() << "no locale" << locales.missing();
}

// Every kind of message in each language, and LANGUAGE chosen over the
// locale's language as gettext does.
TEST(MessagesRun, InTheUsersLanguage) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the interface language decides there";
  fixture::FormattedDisk good(2);
  good.addFile("GOOD", "BIN", Bytes(10, 1));
  fixture::FormattedDisk bad(2);
  const int start = bad.addFile("BROKEN", "BIN", Bytes(1000, 2));
  bad.removeSector(start + 1);
  fixture::UnpackRun run(fixture::build({good.image(), bad.image()}), false);
  const std::string image = run.imagePath.string();
  // Files of no container, and of one cut short, beside the run's outputs.
  fixture::writeFile(run.out / "junk.bin", Bytes(1000, 0xE5));
  fixture::writeFile(run.out / "junk.zip",
                     {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const Bytes fdi = fixture::fdiOf(fixture::rawOf(good.image()), 2, 2, 9, 512);
  fixture::writeFile(run.out / "cut.fdi", Bytes(fdi.begin(), fdi.end() - 600));
  const int master = posix_openpt(O_RDWR | O_NOCTTY);  // a terminal given as FILE
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string english;  // also the C locale's bytes, without the disk
    std::string japanese;
  } cases[] = {
      {"not a disk image",
       {"-l", "junk.bin"},
       "junk.bin: not a disk image\n",
       "junk.bin: ディスクイメージではありません\n"},
      {"a container cut short",
       {"-l", "cut.fdi"},
       "cut.fdi: shorter than its header says\ndisk 1: damaged\n",
       "cut.fdi: ヘッダーの示す長さより短いファイルです\nディスク 1: 壊れています\n"},
      {"--geometry of a D88 file",
       {"-l", "--geometry=2x2x9x512", "-d", "1", image},
       image + ": longer than its geometry\n",
       image + ": ジオメトリより長いファイルです\n"},
      {"an archive",
       {"-l", "junk.zip"},
       "junk.zip: no disk image in the archive\n",
       "junk.zip: アーカイブにディスクイメージがありません\n"},
      {"a terminal", {"-l", terminal}, terminal + ": is a terminal\n", terminal + ": 端末です\n"},
      {"no F-BASIC volume",
       {"-l", "-F", "fbasic", "-d", "1", image},
       "disk 1: no F-BASIC volume\n",
       "ディスク 1: F-BASIC ボリュームがありません\n"},
      {"an unusable destination",
       {"-C", "", image},
       "d88unpack: unusable destination folder: \nTry 'd88unpack --help'.\n",
       "d88unpack: 使えない出力先フォルダーです: \n'd88unpack --help' を参照してください。\n"},
      {"a damaged file on disk 2",
       {"-O", image},
       "disk 2: BROKEN.BIN: damaged\n",
       "ディスク 2: BROKEN.BIN: 壊れています\n"},
      {"a name not found", {"-l", image, "X*"}, "X*: not found\n", "X*: 見つかりません\n"},
      {"a disk not in the file",
       {"-l", "-d", "5", image},
       "disk 5: not in the file\n",
       "ディスク 5: ファイルにありません\n"},
      {"no volume",
       {"-l", "-F", "fat", "-d", "1", image},
       "disk 1: no FAT volume\n",
       "ディスク 1: FAT ボリュームがありません\n"},
      {"a wrong command line",
       {"-x", image},
       "d88unpack: unknown option: -x\nTry 'd88unpack --help'.\n",
       "d88unpack: 不明なオプションです: -x\n'd88unpack --help' を参照してください。\n"},
      {"an unknown layout, named with those there are",
       {"-F", "dos", image},
       "d88unpack: unknown layout: dos (layouts: flat, fat, n88basic, hubasic, fbasic, auto)\n"
       "Try 'd88unpack --help'.\n",
       "d88unpack: 不明なレイアウトです: dos (レイアウト: flat, fat, n88basic, hubasic, fbasic, "
       "auto)\n"
       "'d88unpack --help' を参照してください。\n"},
      {"two options together",
       {"-l", "-O", image},
       "d88unpack: -l and -O cannot be used together\nTry 'd88unpack --help'.\n",
       "d88unpack: -l と -O は同時に使えません\n'd88unpack --help' を参照してください。\n"},
  };
  Locales locales;
  const bool japanese = locales.have("ja_JP.UTF-8");
  const bool english = locales.have("en_US.UTF-8");
  const bool eucJp = locales.have("ja_JP.EUC-JP");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string plain = c.english;
    if (plain.rfind("disk 2: ", 0) == 0) plain.erase(0, 8);  // the C locale names no disk
    EXPECT_EQ(fixture::runToolWith(inLocale("C"), c.args, run.out).err, plain);
    EXPECT_EQ(fixture::runToolWith(inLocale("C.UTF-8"), c.args, run.out).err, c.english);
    RunSetup setup = inLocale("C.UTF-8");
    setup.environment = {"LANGUAGE=ja"};
    if (japanese) {
      EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, c.japanese);
    }
    if (english) {
      setup.locale = "en_US.UTF-8";
      setup.environment = {};
      EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, c.english);
      setup.environment = {"LANGUAGE=ja:en"};
      if (japanese) {
        EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, c.japanese);
      }
    }
    if (japanese) {
      setup.locale = "ja_JP.UTF-8";
      setup.environment = {};
      EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, c.japanese);
      setup.environment = {"LANGUAGE=en"};
      EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, c.english);
      // LANGUAGE never overrides the C locale's bytes, nor a locale's that is not UTF-8.
      setup.locale = "C";
      setup.environment = {"LANGUAGE=ja"};
      EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, plain);
      if (eucJp) {
        setup.locale = "ja_JP.EUC-JP";
        EXPECT_EQ(fixture::runToolWith(setup, c.args, run.out).err, plain);
      }
    }
  }
  close(master);
  if (!locales.missing().empty()) GTEST_SKIP() << "no locale" << locales.missing();
}

TEST(MessagesRun, AHintOfAnotherLayoutOnATerminal) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "a POSIX pseudo-terminal";
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  fixture::MtoolsVolume fat(dir / "v.raw", {80, 2, 9, 2});
  // Read as the flat layout's, the root directory's entry starts past the disk
  // at the time and date of March.
  fat.setClock(762870840);
  fat.write("A.TXT", Bytes(10, 1));
  ASSERT_TRUE(fat.ok());
  fixture::FormattedDisk flat(2);
  flat.addFile("FLAT", "", Bytes(10, 2));
  fixture::UnpackRun run(fixture::build({flat.image(), fat.image()}), false);
  RunSetup terminal;
  terminal.stderrTerminal = true;
  const RunResult piped = fixture::runTool({"-l", run.imagePath.string()}, run.out);
  const RunResult hinted = fixture::runToolWith(terminal, {"-l", run.imagePath.string()}, run.out);
  EXPECT_EQ(hinted.status, piped.status);
  EXPECT_EQ(hinted.out, piped.out);
  EXPECT_EQ(piped.err, "disk 2: holds a FAT volume; -F auto reads it\n");
  EXPECT_EQ(hinted.err, "disk 2: holds a FAT volume; -F auto reads it\n");
  // A layout the user chose gets no hint.
  EXPECT_EQ(
      fixture::runToolWith(terminal, {"-F", "flat", "-l", run.imagePath.string()}, run.out).err,
      "");
}

TEST(MessagesRun, ANameSelectsAFolderAndAllBelowIt) {
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  fixture::MtoolsVolume fat(dir / "v.raw", {80, 2, 9, 2});
  fat.makeFolder("GAMES");
  fat.makeFolder("GAMES/SAVE");
  fat.write("GAMES/START.BAT", Bytes(10, 1));
  fat.write("GAMES/SAVE/S1.DAT", Bytes(20, 2));
  fat.write("README.TXT", Bytes(30, 3));
  ASSERT_TRUE(fat.ok());
  fixture::UnpackRun run(fixture::build({fat.image()}), false);
  const std::map<std::string, Bytes> games = {{"GAMES/START.BAT", Bytes(10, 1)},
                                              {"GAMES/SAVE/S1.DAT", Bytes(20, 2)}};
  const struct {
    std::vector<std::string> names;
    std::map<std::string, Bytes> files;
    std::string err;
  } cases[] = {
      {{"GAMES"}, games, ""},
      {{"GAMES/"}, games, ""},
      {{"games"}, games, ""},  // ASCII letters in either case
      {{"GAMES/SAVE/"}, {{"GAMES/SAVE/S1.DAT", Bytes(20, 2)}}, ""},
      {{"*.DAT"}, {{"GAMES/SAVE/S1.DAT", Bytes(20, 2)}}, ""},  // * runs across /
      {{"README.TXT/"}, {}, "README.TXT/: not found\n"},       // a file is no folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names[0]);
    fs::remove_all(run.out);
    fs::create_directory(run.out);
    std::vector<std::string> args = {"-F", "fat", run.imagePath.string()};
    args.insert(args.end(), c.names.begin(), c.names.end());
    const RunResult result = fixture::runTool(args, run.out);
    EXPECT_EQ(result.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(run.outputs(), c.files);
  }
  // The flat layout has no folders: a trailing slash finds nothing there.
  fixture::FormattedDisk disk(2);
  disk.addFile("A", "TXT", Bytes(10, 1));
  disk.addFile("B", "DAT", Bytes(20, 2));
  fixture::UnpackRun flat(fixture::build({disk.image()}), false);
  const struct {
    const char* name;
    std::map<std::string, Bytes> files;
    std::string err;
  } flatCases[] = {
      {"a.txt", {{"A.TXT", Bytes(10, 1)}}, ""},
      {"*.DAT", {{"B.DAT", Bytes(20, 2)}}, ""},
      {"A.TXT/", {}, "A.TXT/: not found\n"},
  };
  for (const auto& c : flatCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(flat.out);
    fs::create_directory(flat.out);
    const RunResult result = fixture::runTool({flat.imagePath.string(), c.name}, flat.out);
    EXPECT_EQ(result.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(flat.outputs(), c.files);
  }
}

TEST(MessagesRun, StandardInput) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX terminals and TMPDIR";
  fixture::FormattedDisk disk(2);
  disk.addFile("A", "TXT", Bytes(10, 1));
  const Bytes image = fixture::build({disk.image()});
  fixture::ScratchDir dir;
  {  // a terminal as standard input is refused at once
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    RunSetup fromTerminal;
    fromTerminal.stdinPath = ptsname(master);
    const RunResult result = fixture::runToolWith(fromTerminal, {"-l", "-"}, dir.path());
    close(master);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "standard input is a terminal\n");
  }
  {  // the copy goes to TMPDIR, and nothing is left there
    fs::create_directory(dir / "tmp");
    RunSetup setup;
    setup.input.assign(image.begin(), image.end());
    setup.environment = {"TMPDIR=" + (dir / "tmp").string()};
    const RunResult result = fixture::runToolWith(setup, {"-l", "-"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, fixture::listingLine("A.TXT", 1, 6, 10));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    setup.environment = {"TMPDIR=" + (dir / "missing").string()};
    EXPECT_EQ(fixture::runToolWith(setup, {"-l", "-"}, dir.path()).err, fixture::kOpenFailure);
  }
}

}  // namespace
