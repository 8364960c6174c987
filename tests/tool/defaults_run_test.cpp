// What a run does with no option but the image, on the disks users meet
// first: the hint of the layout that reads a disk, the flat layout under
// -F auto only where its directory is plausible, and -L as a listing. Each
// through the real executable, with standard error a pipe and a terminal, in
// the C locale and in UTF-8 ones.
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fbasic_disk.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "locales.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "sample.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
using fixture::RunSetup;
namespace fs = std::filesystem;

// True when the locale `name` can be set; CI must have every one the tests name.
bool haveLocale(const char* name) {
  const bool exists = fixture::localeExists(name);
  if (!exists && std::getenv("CI") != nullptr)
    ADD_FAILURE() << name << " is needed: generate it with localedef";
  return exists;
}

// The ways standard error is met: a pipe or a terminal, in each locale that
// exists. A Windows program takes none of them: the console decides there.
std::vector<RunSetup> everySetup() {
  if (fixture::toolIsWindows()) return {RunSetup{}};
  std::vector<RunSetup> setups;
  for (const char* locale : {"C", "POSIX", "C.UTF-8", "ja_JP.UTF-8"}) {
    if (!haveLocale(locale)) continue;
    for (const bool terminal : {false, true}) {
      RunSetup setup;
      setup.locale = locale;
      setup.stderrTerminal = terminal;
      setups.push_back(setup);
    }
  }
  return setups;
}

std::string describe(const RunSetup& setup) {
  return setup.locale +
         (setup.stderrTerminal ? ", standard error a terminal" : ", standard error a pipe");
}

bool japanese(const RunSetup& setup) { return setup.locale == "ja_JP.UTF-8"; }

// The line that points to -F auto, as the locale writes it.
std::string hintLine(const RunSetup& setup, int disk, const std::string& kind) {
  if (!japanese(setup))
    return "disk " + std::to_string(disk) + ": holds " + kind + " volume; -F auto reads it\n";
  const std::map<std::string, std::string> kinds = {{"a FAT", "FAT "},
                                                    {"an N88-BASIC", "N88-BASIC "},
                                                    {"a Hu-BASIC", "Hu-BASIC "},
                                                    {"an F-BASIC", "F-BASIC "}};
  return "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF " + std::to_string(disk) + ": " +
         kinds.at(kind) +
         "\xE3\x83\x9C\xE3\x83\xAA\xE3\x83\xA5\xE3\x83\xBC\xE3\x83\xA0\xE3\x81\x8C\xE3\x81\x82\xE3"
         "\x82\x8A"
         "\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82-F auto "
         "\xE3\x81\xA7\xE8\xAA\xAD\xE3\x82\x81\xE3\x81\xBE\xE3\x81\x99\n";
}

// A headerless 720 KiB file of random bytes.
Bytes randomDisk(std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(80 * 2 * 9 * 512);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Every disk the default layout cannot read points to the one that does,
// whatever standard error is and in every locale; a sound flat disk and a
// blank one get nothing, nor does a run whose layout the user chose. The rest
// of the run is what it was.
TEST(DefaultsRun, TheHintOfTheLayoutThatReadsADisk) {
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  fixture::FormattedDisk flat(2);
  flat.addFile("FLAT", "TXT", Bytes(10, 2));
  fixture::MtoolsVolume fat(dir / "v.raw", {77, 2, 8, 3});  // 2HD, 8 sectors of 1024: nothing flat
  fat.write("A.TXT", Bytes(10, 1));
  ASSERT_TRUE(fat.ok());
  fixture::N88Disk n88(fixture::kN88_2D);
  n88.addFile("PROG", "BAS", {10}, 1, 5);
  fixture::HuDisk hu(fixture::kHu2D);
  hu.addFile({"HU", "BAS", 0x01, {10}, 1, 10}, 6);
  fixture::FBasicDisk fbasic;
  fbasic.addFile({"FB", 1, false, 0, {40}, 8, {}}, 1);
  const fixture::Image blank = fixture::FormattedDisk(2).image();
  fixture::UnpackRun run(
      fixture::build({flat.image(), fat.image(), n88.image(), hu.image(), fbasic.image(), blank}),
      false);
  const std::string image = run.imagePath.string();
  for (const RunSetup& setup : everySetup()) {
    SCOPED_TRACE(describe(setup));
    const std::string hints = hintLine(setup, 2, "a FAT") + hintLine(setup, 3, "an N88-BASIC") +
                              hintLine(setup, 4, "a Hu-BASIC") + hintLine(setup, 5, "an F-BASIC");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{image}, {"-l", image}, {"-O", image}, {"--json", "-l", image}}) {
      SCOPED_TRACE(args.front());
      const RunResult result = fixture::runToolWith(setup, args, run.out);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, hints);
      std::vector<std::string> flatArgs = {"-F", "flat"};
      flatArgs.insert(flatArgs.end(), args.begin(), args.end());
      const RunResult chosen = fixture::runToolWith(setup, flatArgs, run.out);
      EXPECT_EQ(chosen.err, "");
      EXPECT_EQ(chosen.out, result.out);
      fs::remove_all(run.out);
      fs::create_directory(run.out);
    }
  }
  // The listing and the files are those of the flat disk alone, as before.
  const RunResult piped = fixture::runTool({image}, run.out);
  EXPECT_EQ(piped.out, fixture::listingLine("FLAT.TXT", 1, 6, 10));
  EXPECT_EQ(run.outputs(), (std::map<std::string, Bytes>{{"FLAT.TXT", Bytes(10, 2)}}));
}

// A disk of the flat layout alone gets no hint, and its default run stays
// byte for byte what it was: the bundled sample.
TEST(DefaultsRun, TheSampleGetsNoHint) {
  fixture::UnpackRun run(fixture::sampleImage(), false);
  for (const RunSetup& setup : everySetup()) {
    SCOPED_TRACE(describe(setup));
    const RunResult result = fixture::runToolWith(setup, {"-l", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const RunResult automatic =
        fixture::runToolWith(setup, {"-F", "auto", "-l", "-v", run.imagePath.string()}, run.out);
    EXPECT_EQ(automatic.err, "");
    EXPECT_EQ(automatic.out,
              fixture::runToolWith(setup, {"-l", "-v", run.imagePath.string()}, run.out).out);
  }
}

// Under -F auto a flat directory is taken only when every entry in use is
// plausible; the default layout reads every disk as it always did.
TEST(DefaultsRun, AutoTakesTheFlatLayoutOnlyWhereItsDirectoryIsPlausible) {
  const auto entry = [](const std::string& name, std::uint16_t start, std::uint16_t size) {
    Bytes raw = fixture::entryBytes({"", "", 0, start, size});
    std::copy(name.begin(), name.end(), raw.begin());
    return raw;
  };
  const std::string sound = "README  TXT";
  const struct {
    const char* what;
    Bytes raw;  // the second entry, after a sound one
    bool flat;
  } cases[] = {
      {"ASCII", entry("NOTES      ", 20, 100), true},
      {"half-width katakana", entry("\xB1\xB2\xB3     BAS", 20, 100), true},
      {"a Shift-JIS pair", entry("\x93\xFA\x96\x7B    TXT", 20, 100), true},
      {"the last sector of the disk", entry("LAST    BIN", 35, 512), true},
      {"a size of 0", entry("EMPTY      ", 35, 0), true},
      {"a control byte", entry("BAD\x07    TXT", 20, 100), false},
      {"DEL", entry("BAD\x7F    TXT", 20, 100), false},
      {"a lead byte alone", entry("BAD     TX\x93", 20, 100), false},
      {"a lead byte before a space", entry("BAD\x93    TXT", 20, 100), false},
      {"0xFF", entry("BAD\xFF    TXT", 20, 100), false},
      {"a start past the disk", entry("FAR     TXT", 36, 1), false},
      {"a start far past it", entry("FAR     TXT", 0xFFFF, 1), false},
      {"an end past the disk", entry("LONG    TXT", 35, 513), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::FormattedDisk disk(2);  // 36 sectors
    disk.setEntryBytes(0, entry(sound, 14, 10));
    disk.setEntryBytes(1, c.raw);
    fixture::UnpackRun run(fixture::build({disk.image()}), false);
    const RunResult automatic =
        fixture::runTool({"-F", "auto", "-l", "-v", run.imagePath.string()}, run.out);
    EXPECT_EQ(automatic.status, 0);
    EXPECT_NE(automatic.out.find(c.flat ? "LAYOUT:flat" : "LAYOUT:none"), std::string::npos)
        << automatic.out;
    EXPECT_EQ(automatic.err, c.flat ? "" : "disk 1: no file system found\n");
    const RunResult plain = fixture::runTool({"-l", "-v", run.imagePath.string()}, run.out);
    EXPECT_NE(plain.out.find("LAYOUT:flat"), std::string::npos);
    EXPECT_NE(plain.out.find("README.TXT"), std::string::npos);
  }
  // A directory whose first entry is unused holds nothing to read.
  fixture::FormattedDisk empty(2);
  empty.setEntryBytes(1, entry(sound, 14, 10));
  fixture::UnpackRun run(fixture::build({empty.image()}), false);
  EXPECT_EQ(fixture::runTool({"-F", "auto", "-l", run.imagePath.string()}, run.out).err,
            "disk 1: no file system found\n");
}

// Random bytes are no disk: under -F auto they list nothing, in any setup.
TEST(DefaultsRun, AutoListsNoGarbageFromRandomBytes) {
  const std::vector<RunSetup> setups = everySetup();
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    fixture::UnpackRun run(randomDisk(seed), false);
    const RunSetup& setup = setups[seed % setups.size()];
    const RunResult result =
        fixture::runToolWith(setup, {"-F", "auto", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              japanese(setup)
                  ? "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF 1: "
                    "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\xB7"
                    "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xA0\xE3\x81\x8C\xE8\xA6\x8B"
                    "\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\n"
                  : "disk 1: no file system found\n");
    EXPECT_TRUE(run.outputs().empty());
  }
}

// -L is a listing, as unzip -l and ls -l are: with or without -l, under any
// layout, nothing is written and nothing created, and the listing is the same.
TEST(DefaultsRun, TheLongListingWritesNothing) {
  fixture::FormattedDisk flat(2);
  flat.addFile("FLAT", "TXT", Bytes(10, 2));
  fixture::N88Disk n88(fixture::kN88_2D);
  n88.addFile("PROG", "BAS", {10}, 1, 5);
  fixture::UnpackRun run(fixture::build({flat.image(), n88.image()}), false);
  const std::string image = run.imagePath.string();
  for (const RunSetup& setup : everySetup()) {
    SCOPED_TRACE(describe(setup));
    for (const std::vector<std::string>& layout : {std::vector<std::string>{},
                                                   {"-F", "auto"},
                                                   {"-F", "n88basic"},
                                                   {"-F", "auto", "--text"}}) {
      std::vector<std::string> listOnly = layout;
      listOnly.insert(listOnly.end(), {"-L", "-l", image});
      std::vector<std::string> longOnly = layout;
      longOnly.insert(longOnly.end(), {"-L", "-C", "dest", "-s", image});
      const RunResult listed = fixture::runToolWith(setup, listOnly, run.out);
      const RunResult alone = fixture::runToolWith(setup, longOnly, run.out);
      EXPECT_EQ(alone.status, listed.status);
      EXPECT_EQ(alone.out, listed.out);
      EXPECT_EQ(alone.err, listed.err);
      EXPECT_NE(alone.out.find("Disk 1"), std::string::npos) << alone.out;
      EXPECT_TRUE(fs::is_empty(run.out)) << "something was written";
    }
  }
}

// In a UTF-8 locale names are read as -u reads them: the listing, the files,
// the messages, JSON and NAME patterns; --byte-names keeps the bytes, as the C
// and POSIX locales always do.
TEST(DefaultsRun, NamesDecodeInAUtf8Locale) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the console's code page decides there";
  fixture::FormattedDisk disk(2);
  disk.addFile("\x83\x5C\x83\x74\x83\x67", "BAS", Bytes(10, 1));  // ソフト.BAS: trail byte 0x5C
  disk.addFile("\xB1\xB2\xB3", "TXT", Bytes(10, 2));              // ｱｲｳ.TXT
  const int broken =
      disk.addFile("\x8A\xBF\x8E\x9A", "", Bytes(600, 3));  // 漢字, its second sector gone
  disk.removeSector(broken + 1);
  fixture::UnpackRun run(fixture::build({disk.image()}), false);
  const std::string image = run.imagePath.string();
  const auto runIn = [&run](RunSetup setup, const std::vector<std::string>& args) {
    fs::remove_all(run.out);
    fs::create_directory(run.out);
    RunResult result = fixture::runToolWith(setup, args, run.out);
    result.out += "--- files:";
    for (const auto& [name, bytes] : run.outputs()) result.out += " " + name;
    return result;
  };
  RunSetup c;
  for (const std::vector<std::string>& args : {std::vector<std::string>{image},
                                               {"-l", "-v", image},
                                               {"--json", image},
                                               {"-L", image},
                                               {image, "*.TXT", "\xB1*"}}) {
    SCOPED_TRACE(args.front());
    const RunResult bytes = runIn(c, args);
    for (const RunSetup& setup : everySetup()) {
      SCOPED_TRACE(describe(setup));
      const bool utf8 = setup.locale != "C" && setup.locale != "POSIX";
      const RunResult plain = runIn(setup, args);
      std::vector<std::string> withU = args;
      withU.insert(withU.begin(), "-u");
      std::vector<std::string> kept = args;
      kept.insert(kept.begin(), "--byte-names");
      // As -u reads them in the same locale; the C locale's bytes with --byte-names.
      const RunResult decoded = runIn(setup, utf8 ? withU : args);
      EXPECT_EQ(plain.status, decoded.status);
      EXPECT_EQ(plain.out, decoded.out);
      EXPECT_EQ(plain.err, decoded.err);
      const RunResult keptBytes = runIn(setup, kept);
      EXPECT_EQ(keptBytes.out, bytes.out);
      EXPECT_EQ(keptBytes.status, bytes.status);
      if (utf8) {
        EXPECT_NE(plain.out, bytes.out);
      }
    }
  }
  // What a UTF-8 locale shows, in English: every name decoded.
  if (haveLocale("C.UTF-8")) {
    RunSetup setup;
    setup.locale = "C.UTF-8";
    const RunResult result = runIn(setup, {image});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("ソフト.BAS    TRACK:01 SECTOR:06 SIZE:000a\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("ｱｲｳ.TXT       TRACK:01 SECTOR:07 SIZE:000a\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("--- files: ソフト.BAS 漢字 ｱｲｳ.TXT"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.err, "漢字: damaged\n");
    const RunResult json = runIn(setup, {"--json", "-l", image, "ｱ*"});
    EXPECT_NE(json.out.find("\"name\": \"ｱｲｳ.TXT\""), std::string::npos) << json.out;
  }
  // -u and --byte-names contradict each other.
  const RunResult both = fixture::runTool({"-u", "--byte-names", image}, run.out);
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.err,
            "d88unpack: -u and --byte-names cannot be used together\nTry 'd88unpack --help'.\n");
}

// In a UTF-8 locale a file that replaces one another disk wrote earlier in the
// run is told, and the run goes on as before: the same files, the same exit
// status. The C locale keeps its bytes; -s, -n, -l and -O replace nothing.
TEST(DefaultsRun, AFileThatReplacesAnotherDisksIsTold) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the console's code page decides there";
  std::vector<fixture::Image> images;
  for (std::uint8_t k = 1; k <= 3; ++k) {
    fixture::FormattedDisk disk(2);
    disk.addFile("SAME", "TXT", Bytes(10, k));
    if (k == 2) disk.addFile("OWN", "", Bytes(10, 9));
    images.push_back(disk.image());
  }
  fixture::UnpackRun run(fixture::build(images), false);
  const std::string image = run.imagePath.string();
  const auto told = [](const RunSetup& setup, int disk, int earlier) {
    if (setup.locale == "C" || setup.locale == "POSIX") return std::string();
    const std::string d = std::to_string(disk), e = std::to_string(earlier);
    return japanese(setup) ? "ディスク " + d + ": SAME.TXT はディスク " + e +
                                 " のファイルを置き換えました (-s でディスクごとに分けられます)\n"
                           : "disk " + d + ": SAME.TXT replaces the file from disk " + e +
                                 " (-s keeps disks apart)\n";
  };
  const RunResult before = fixture::runTool({image}, run.out);
  const auto written = run.outputs();
  EXPECT_EQ(written,
            (std::map<std::string, Bytes>{{"OWN", Bytes(10, 9)}, {"SAME.TXT", Bytes(10, 3)}}));
  for (const RunSetup& setup : everySetup()) {
    SCOPED_TRACE(describe(setup));
    const struct {
      std::vector<std::string> args;
      std::string err;
    } cases[] = {
        {{image}, told(setup, 2, 1) + told(setup, 3, 2)},
        {{"-d", "1,3", image}, told(setup, 3, 1)},
        {{"--text", image, "SAME.TXT"}, told(setup, 2, 1) + told(setup, 3, 2)},
        {{"-s", image}, ""},
        {{"-l", image}, ""},
        {{"-O", image}, ""},
        {{"-d", "2", image}, ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args.front());
      fs::remove_all(run.out);
      fs::create_directory(run.out);
      const RunResult result = fixture::runToolWith(setup, c.args, run.out);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, c.err);
      if (c.args.size() == 1) {
        EXPECT_EQ(result.out, before.out);
        EXPECT_EQ(run.outputs(), written);
      }
    }
    // -n keeps the first disk's file: nothing replaced.
    fs::remove_all(run.out);
    fs::create_directory(run.out);
    const RunResult kept = fixture::runToolWith(setup, {"-n", image}, run.out);
    EXPECT_EQ(kept.err, "");
    EXPECT_EQ(fixture::readFile(run.out / "SAME.TXT"), Bytes(10, 1));
  }
}

}  // namespace
