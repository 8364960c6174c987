// Listing and extraction end to end: the real executable on builder images,
// each run in a fresh folder.
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"

#include "formatted_disk.h"
#include "unpack_run.h"

namespace {

using fixture::kWriteFailure;

using fixture::Bytes;
using fixture::Entry;
using fixture::FormattedDisk;
using fixture::UnpackRun;

// Callers turn a logical sector s into track s / 9 and sector s % 9 + 1, since a track here holds
// 9 sectors counted from 1: sector 14 is track 1, sector 6.
std::string line(const std::string& name, int track, int sector, int size) {
  return fixture::listingLine(name, track, sector, size);
}

Bytes concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// The bytes of `size` bytes of a file stored from logical sector `start` on.
Bytes fileBytes(FormattedDisk& disk, int start, std::size_t size) {
  Bytes out;
  // Whole sectors are appended until there are enough bytes, and the surplus is cut off below: 700
  // bytes from sector 17 take sectors 17 and 18, 1024 bytes, then lose the last 324.
  for (int s = start; out.size() < size; ++s) out = concat(out, disk.sector(s));
  out.resize(size);
  return out;
}

// Called at the end of a test, once the tool has run: the image file must still hold the bytes it
// was built from, and the run must have left nothing outside its folder.
void expectImageIntact(const UnpackRun& run) {
  EXPECT_EQ(fixture::readFile(run.imagePath), run.imageBytes);
  EXPECT_TRUE(run.nothingOutside());
}

TEST(Extraction, WorkedExamplesByteForByte) {
  FormattedDisk disk(18);
  // Each data sector gets a pattern seeded with its own number, so a file read from the wrong
  // sector differs from what is expected. 18 cylinders of 18 sectors make 324, which leaves room
  // for FAR.DAT at sector 307.
  for (int s = fixture::kFirstDataSector; s < 18 * 18; ++s) {
    disk.sector(s) = fixture::pattern(512, static_cast<std::uint32_t>(s));
  }
  disk.setEntry(0, {"README", "TXT", 0x00, 0x000E, 0x0400});
  disk.setEntry(1, {"GAME", "", 0x00, 0x0011, 700});
  disk.setEntry(2, {"FAR", "DAT", 0x10, 0x0123, 600});
  UnpackRun run(fixture::build({disk.image()}));

  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.err, "");
  // Track, sector and size are printed in hexadecimal. Sector 307 is track 34, shown as 22, and
  // sector 2; its 600 bytes show as 0258.
  EXPECT_EQ(run.result.out,
            "README.TXT    TRACK:01 SECTOR:06 SIZE:0400\n"
            "GAME          TRACK:01 SECTOR:09 SIZE:02bc\n"
            "FAR.DAT       TRACK:22 SECTOR:02 SIZE:0258\n");
  const auto files = run.outputs();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files.at("README.TXT"), fileBytes(disk, 14, 1024));  // (0,1,6) and (0,1,7)
  EXPECT_EQ(files.at("GAME"), fileBytes(disk, 17, 700));         // (0,1,9) then (1,0,1)
  EXPECT_EQ(files.at("FAR.DAT"), fileBytes(disk, 307, 600));     // s = 0x10 + 0x123
  expectImageIntact(run);
}

// Base and extension each end at their first space or zero byte, so "AB CD" becomes AB and the
// bytes after the zero in ZERO are dropped. Bytes above 0x7F pass through unchanged, and a leading
// 0xE5 does not hide the entry.
TEST(Extraction, NamesAreBuiltFromTheEntryBytes) {
  const struct {
    std::string base, ext, name;
  } cases[] = {
      {"NOEXT", "", "NOEXT"},
      {"A", "B", "A.B"},
      {"AB CD", "TXT", "AB.TXT"},
      {"XY", "E F", "XY.E"},
      {std::string("ZERO\0AB", 7), "TXT", "ZERO"},
      {"ABCDEFGH", "IJK", "ABCDEFGH.IJK"},
      {"\x83\x74\x83\x40", "\x82\xA0", "\x83\x74\x83\x40.\x82\xA0"},
      {"\xE5"
       "DELETD",
       "BAK",
       "\xE5"
       "DELETD.BAK"},
      {"lower", "c", "lower.c"},
  };
  FormattedDisk disk(4);
  std::string expected;
  std::vector<int> starts;
  for (const auto& c : cases) {
    // The number of files added so far sets both the size and the seed, so case k has 100 + k
    // bytes of its own pattern and no two files can be mistaken for each other.
    const Bytes data =
        fixture::pattern(100 + starts.size(), static_cast<std::uint32_t>(starts.size()));
    starts.push_back(disk.addFile(c.base, c.ext, data));
    expected +=
        line(c.name, starts.back() / 9, starts.back() % 9 + 1, static_cast<int>(data.size()));
  }
  UnpackRun run(fixture::build({disk.image()}));
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.out, expected);
  auto files = run.outputs();
  EXPECT_EQ(files.size(), std::size(cases));
  std::multiset<Bytes> renamed;  // contents of names a Windows build takes in its code page
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Bytes expectedBytes = fileBytes(disk, starts[k], 100 + k);
    // The test does not foresee what such a name becomes on Windows, so only its contents are
    // kept, to be matched without the name after the loop.
    if (fixture::toolIsWindows() && fixture::hasHighBytes(cases[k].name)) {
      renamed.insert(expectedBytes);
      continue;
    }
    ASSERT_EQ(files.count(cases[k].name), 1u) << cases[k].name;
    EXPECT_EQ(files.at(cases[k].name), expectedBytes);
    // Files found under their expected names are taken out, so what remains must be exactly the
    // renamed ones. Where the tool is no Windows program, both sets have to be empty.
    files.erase(cases[k].name);
  }
  std::multiset<Bytes> rest;
  for (const auto& [name, bytes] : files) rest.insert(bytes);
  EXPECT_EQ(rest, renamed);
  expectImageIntact(run);
}

TEST(Extraction, UnsafeAndEmptyNamesAreListedAndNeverWritten) {
  // The names are unsafe as paths or empty. A leading space ends the base at once, so " X" has the
  // empty name, and its message starts directly with the colon.
  const struct {
    std::string base, ext, name;
  } cases[] = {
      {".", "", "."},     {"..", "", ".."},    {"../X", "", "../X"},
      {"A/B", "", "A/B"}, {"X", "/", "X./"},   {"..\\EVIL", "", "..\\EVIL"},
      {"C:", "", "C:"},   {"A", ":B", "A.:B"}, {" ", "", ""},
      {" X", "", ""},
  };
  FormattedDisk disk(4);
  std::string expected;
  for (const auto& c : cases) {
    const int start = disk.addFile(c.base, c.ext, Bytes(300, 0x41));
    expected += line(c.name, start / 9, start % 9 + 1, 300);
  }
  // An ordinary file after the refused ones shows that a refusal does not stop the extraction.
  const int safe = disk.addFile("SAFE", "", Bytes(10, 0x42));
  expected += line("SAFE", safe / 9, safe % 9 + 1, 10);
  UnpackRun run(fixture::build({disk.image()}));

  // Each refused name is reported, and fails the run.
  std::string reported;
  for (const auto& c : cases) reported += c.name + ": not written: unsafe name\n";
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.err, reported);
  EXPECT_EQ(run.result.out, expected);
  const auto files = run.outputs();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.at("SAFE"), Bytes(10, 0x42));
  expectImageIntact(run);
}

TEST(Extraction, WhatCannotBeReadIsListedAndNotExtracted) {
  FormattedDisk disk(2);
  // Size 0 is listed but is neither written nor reported, so EMPTY is absent from the errors
  // expected below.
  disk.setEntry(0, {"EMPTY", "", 0, 20, 0});
  // The third field is added to the start sector: 0xFF + 0xFFFF is 65790, and 65790 / 9 is track
  // 7310 with remainder 0, so sector 1. The sum needs more than 16 bits.
  disk.setEntry(1, {"FAR", "", 0xFF, 0xFFFF, 100});  // t = 7310, past the last track
  disk.setEntry(2, {"BEYOND", "", 0, 36, 100});      // track 4 is not on this disk
  disk.removeSector(30);
  disk.setEntry(3, {"GONE", "", 0, 30, 100});  // first sector missing
  // Nothing was stored in sector 31, so the file holds the 0xE5 bytes with which the fixture fills
  // a new disk.
  disk.setEntry(4, {"OK", "", 0, 31, 3});
  UnpackRun run(fixture::build({disk.image()}));
  // A file of size 0 is nothing to write; one whose first sector is not there is damaged.
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.err, "FAR: damaged\nBEYOND: damaged\nGONE: damaged\n");
  EXPECT_EQ(run.result.out, line("EMPTY", 2, 3, 0) + line("FAR", 7310, 1, 100) +
                                line("BEYOND", 4, 1, 100) + line("GONE", 3, 4, 100) +
                                line("OK", 3, 5, 3));
  const auto files = run.outputs();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.at("OK"), Bytes(3, 0xE5));
  expectImageIntact(run);
}

// Both images go to one folder, so the later SAME.TXT wins. It is the shorter one, 700 bytes
// against 2000, so a tail left from the first would show.
TEST(Extraction, LaterImagesAndRunsReplaceFilesOfTheSameName) {
  FormattedDisk first(2);
  first.addFile("SAME", "TXT", Bytes(2000, 0x01));
  first.addFile("ONLY1", "", Bytes(5, 0x02));
  FormattedDisk second(2);
  second.addFile("SAME", "TXT", Bytes(700, 0x03));
  UnpackRun run(fixture::build({first.image(), second.image()}));
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.out,
            line("SAME.TXT", 1, 6, 2000) + line("ONLY1", 2, 1, 5) + line("SAME.TXT", 1, 6, 700));
  auto files = run.outputs();
  EXPECT_EQ(files.at("SAME.TXT"), Bytes(700, 0x03));
  EXPECT_EQ(files.at("ONLY1"), Bytes(5, 0x02));

  fixture::writeFile(run.out / "ONLY1", Bytes(9000, 0x77));  // longer: truncated, not patched
  const fixture::RunResult second_run = run.again();
  EXPECT_EQ(second_run.out, run.result.out);
  // The second run must restore ONLY1 to its 5 bytes and leave the same set of files as the first
  // run.
  EXPECT_EQ(run.outputs(), files);
  expectImageIntact(run);
}

// Each file of 600 bytes takes two sectors, so 112 of them fill 224, well within the 80 cylinders.
// The image with no files that follows must add no line, which would happen if entries of the
// first were still in memory.
TEST(Extraction, FullDirectoryOf112Entries) {
  FormattedDisk disk(80);
  std::string expected;
  for (int k = 0; k < 112; ++k) {
    const std::string base = "F" + std::to_string(k);
    const int start =
        disk.addFile(base, "BIN", fixture::pattern(600, static_cast<std::uint32_t>(k)));
    expected += line(base + ".BIN", start / 9, start % 9 + 1, 600);
  }
  UnpackRun run(fixture::build({disk.image(), FormattedDisk(1).image()}));
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.out, expected);
  EXPECT_EQ(run.outputs().size(), 112u);
  EXPECT_EQ(run.outputs().at("F111.BIN"), fixture::pattern(600, 111));
}

TEST(Extraction, ShortDirectoryEndsWhereTheReadStopped) {
  FormattedDisk first(80);
  // The first image fills all 112 entries, so any that the second image's short read leaves in
  // place would be listed again as OLD names.
  for (int k = 0; k < 112; ++k) first.addFile("OLD" + std::to_string(k), "", Bytes(1, 0x01));
  FormattedDisk second(2);
  second.addFile("NEW1", "", Bytes(1, 0x02));
  second.addFile("NEW2", "", Bytes(1, 0x03));
  second.removeSector(fixture::kDirectoryStart + 1);  // only the first 16 entries can be read
  UnpackRun run(fixture::build({first.image(), second.image()}));
  const std::string out = run.result.out;
  // Both expected lines have the same length, so twice the length of one cuts off exactly the last
  // two. The count below then makes 112 + 2 = 114 lines.
  EXPECT_EQ(out.substr(out.size() - 2 * line("NEW1", 1, 6, 1).size()),
            line("NEW1", 1, 6, 1) + line("NEW2", 1, 7, 1));
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 114);
}

TEST(Extraction, BytesTheImageCannotDeliverAreWrittenAsZero) {
  FormattedDisk disk(2);
  // FULL comes just before PART and holds other bytes, so leftovers from it in PART's missing half
  // would show as 0xAA.
  disk.addFile("FULL", "", Bytes(1024, 0xAA));                    // sectors 14 and 15
  const int start = disk.addFile("PART", "", Bytes(1024, 0xBB));  // 16 and 17
  disk.removeSector(start + 1);
  UnpackRun run(fixture::build({disk.image()}));
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.err, "PART: damaged\n");
  Bytes expected(512, 0xBB);
  // The file keeps its listed size of 1024: the 512 bytes that were read, then zeros for the
  // sector that is gone.
  expected.resize(1024, 0x00);
  EXPECT_EQ(run.outputs().at("PART"), expected);
  EXPECT_EQ(run.outputs().at("FULL"), Bytes(1024, 0xAA));
}

// A flat file's run of sectors ends at its first missing one: the sectors
// after it are zeros in the file, though the image holds them.
TEST(Extraction, AFlatFileEndsAtItsFirstMissingSector) {
  FormattedDisk disk(2);
  const int start = disk.addFile("PART", "", Bytes(1536, 0xBB));
  disk.removeSector(start + 1);
  UnpackRun run(fixture::build({disk.image()}));
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.err, "PART: damaged\n");
  Bytes expected(512, 0xBB);
  // The third sector still holds 0xBB, so reading on past the gap would leave 0xBB in the last 512
  // bytes.
  expected.resize(1536, 0x00);
  EXPECT_EQ(run.outputs().at("PART"), expected);
}

// A sector record may hold fewer data bytes than its 512: what it holds is part
// of the file, the rest of the listed size is zero. A larger file of other bytes
// goes just before each case, so a byte left over from it would show.
TEST(Extraction, ShortSectorsKeepEveryByteTheyHold) {
  // Where the short sector lies in its file. With four lengths for each place there are 16 cases,
  // and each takes two directory entries: the larger file at 2k, the one under test at 2k + 1.
  enum Where { first, middle, last, afterCrossings };
  struct Case {
    Where where;
    int shortLength;
  };
  std::vector<Case> cases;
  for (Where where : {first, middle, last, afterCrossings}) {
    for (int length : {0, 1, 100, 511}) cases.push_back({where, length});
  }
  FormattedDisk disk(40);
  int next = fixture::kFirstDataSector;
  std::map<std::string, Bytes> expected;
  std::string damaged;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const std::string stale = "S" + std::to_string(k);
    const std::string name = "F" + std::to_string(k);
    // 8192 bytes are 16 full sectors, more than the longest file under test, 13 sectors or 6656
    // bytes, so leftovers could show at any position in it.
    const Bytes staleBytes = fixture::pattern(8192, 1000 + static_cast<std::uint32_t>(k));
    disk.setEntry(static_cast<int>(2 * k), {stale, "", 0, static_cast<std::uint16_t>(next), 8192});
    for (int s = 0; s < 16; ++s) {
      disk.sector(next + s).assign(staleBytes.begin() + s * 512,
                                   staleBytes.begin() + (s + 1) * 512);
    }
    expected[stale] = staleBytes;
    next += 16;
    // After crossings: from sector 8 of side 0 over side 1 into the next cylinder.
    if (c.where == afterCrossings) next += (25 - next % 18) % 18;
    // 13 sectors from there are 2 on side 0, 9 on side 1 and 2 in the next cylinder, so the short
    // last sector comes after both crossings.
    const int sectors = c.where == afterCrossings ? 13 : 3;
    const int shortAt = c.where == first ? 0 : c.where == middle ? 1 : sectors - 1;
    Bytes file;
    for (int s = 0; s < sectors; ++s) {
      Bytes& data = disk.sector(next + s);
      // k * 16 + s differs for each sector, as s stays below 16, and the seeds from 2000 up do not
      // meet those of the larger files, which start at 1000.
      data = fixture::pattern(512, 2000 + static_cast<std::uint32_t>(k * 16 + s));
      if (s == shortAt) data.resize(static_cast<std::size_t>(c.shortLength));
      // The short sector ends what is read. With 100 bytes in the middle sector the file has 512 +
      // 100 bytes of data and zeros up to 1536, although the third sector is full.
      if (s <= shortAt) file.insert(file.end(), data.begin(), data.end());
    }
    const auto size = static_cast<std::uint16_t>(sectors * 512);
    file.resize(size, 0x00);
    disk.setEntry(static_cast<int>(2 * k + 1),
                  {name, "", 0, static_cast<std::uint16_t>(next), size});
    // A first sector of no bytes delivers nothing: no file.
    if (shortAt > 0 || c.shortLength > 0) expected[name] = file;
    // Every case is reported as damaged, also the one that yields no file, because even 511 bytes
    // fall short of a sector.
    damaged += name + ": damaged\n";
    next += sectors;
  }
  UnpackRun run(fixture::build({disk.image()}));
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.err, damaged);
  // Comparing the whole map also catches a file that should not be there, such as one whose first
  // sector held no bytes.
  EXPECT_EQ(run.outputs(), expected);
  expectImageIntact(run);
}

// A listing that cannot be written is a failure, reported on standard error;
// the files are still written.
TEST(Extraction, ListingThatCannotBeWrittenFailsTheRun) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "no /dev/full for a Windows program";
  FormattedDisk disk(2);
  disk.addFile("A", "TXT", Bytes(700, 0x01));
  disk.addFile("B", "TXT", Bytes(10, 0x02));
  // The run is held back because the tool has to be started with its standard output on /dev/full,
  // where each write fails for lack of space.
  UnpackRun run(fixture::build({disk.image()}), /*runNow=*/false);
  const fixture::RunResult result =
      fixture::runToolInto("/dev/full", {run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "standard output: " + kWriteFailure);
  const auto files = run.outputs();
  EXPECT_EQ(files.at("A.TXT"), Bytes(700, 0x01));
  EXPECT_EQ(files.at("B.TXT"), Bytes(10, 0x02));
  expectImageIntact(run);
}

TEST(Extraction, FilesThatCannotBeWrittenAreReportedAndTheRunGoesOn) {
  FormattedDisk disk(2);
  disk.addFile("FOLDER", "", Bytes(10, 0x01));
  disk.addFile("FULL", "", Bytes(5000, 0x02));
  disk.addFile("AFTER", "", Bytes(10, 0x03));
  FormattedDisk second(2);
  second.addFile("NEXT", "", Bytes(10, 0x04));
  UnpackRun run(fixture::build({disk.image(), second.image()}), /*runNow=*/false);
  // A folder already has the entry's name, so no file can be opened under it.
  std::filesystem::create_directory(run.out / "FOLDER");
  // No file may grow past 4 KiB, as on a full disk: FULL is cut short, and removed.
  fixture::RunSetup full;
  // FULL needs 5000 bytes and passes the limit, while the other files have 10 bytes and stay under
  // it.
  full.fileSizeLimit = 4096;
  const fixture::RunResult result = fixture::runToolWith(full, {run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "FOLDER: " + kWriteFailure + "FULL: " + kWriteFailure);
  EXPECT_FALSE(std::filesystem::exists(run.out / "FULL"));
  // All four entries are listed, whether or not their files could be written, and the second image
  // is still read. FULL takes ten sectors from 15 on, so AFTER starts at 25: track 2, sector 8.
  EXPECT_EQ(result.out, line("FOLDER", 1, 6, 10) + line("FULL", 1, 7, 5000) +
                            line("AFTER", 2, 8, 10) + line("NEXT", 1, 6, 10));
  const auto files = run.outputs();
  EXPECT_EQ(files.at("AFTER"), Bytes(10, 0x03));
  EXPECT_EQ(files.at("NEXT"), Bytes(10, 0x04));
  expectImageIntact(run);
}

TEST(Extraction, NeverWritesOverTheImageItself) {
  FormattedDisk disk(2);
  // This entry has the name of the image file, so extracting it into a folder where that name
  // leads to the image would destroy the input.
  disk.addFile("image", "d88", Bytes(100, 0x01));
  disk.addFile("OTHER", "", Bytes(10, 0x02));
  const Bytes image = fixture::build({disk.image()});
  const std::string expectedOut = line("image.d88", 1, 6, 100) + line("OTHER", 1, 7, 10);

  // The output name can reach the image as the same path, as a second name of the same file, or
  // through a link. In the last two cases the paths differ, so comparing them as text would not be
  // enough.
  enum Way { samePath, hardLink, symbolicLink };
  for (Way way : {samePath, hardLink, symbolicLink}) {
    fixture::ScratchDir dir;
    fixture::writeFile(dir / "image.d88", image);
    // The tool writes into its working folder: the image's own folder for samePath, otherwise a
    // subfolder that holds only the link.
    std::filesystem::path cwd = dir.path();
    if (way != samePath) {
      cwd = dir / "out";
      std::filesystem::create_directory(cwd);
      if (way == hardLink) std::filesystem::create_hard_link(dir / "image.d88", cwd / "image.d88");
      if (way == symbolicLink)
        std::filesystem::create_symlink(dir / "image.d88", cwd / "image.d88");
    }
    const std::string arg = way == samePath ? "image.d88" : (dir / "image.d88").string();
    const fixture::RunResult result = fixture::runTool({arg}, cwd);
    EXPECT_EQ(result.status, 1) << way;
    EXPECT_EQ(result.out, expectedOut) << way;
    EXPECT_EQ(result.err, "image.d88: " + kWriteFailure) << way;
    EXPECT_EQ(fixture::readFile(dir / "image.d88"), image) << way;
    // Only the one entry is refused; the next is still written beside it.
    EXPECT_EQ(fixture::readFile(cwd / "OTHER"), Bytes(10, 0x02)) << way;
  }
}

}  // namespace

namespace {

// Windows takes these names as devices in every folder: there they are listed
// and not extracted; elsewhere they are ordinary names.
TEST(Extraction, WindowsDeviceNamesAreOrdinaryNamesElsewhere) {
  // The names come in upper, lower and mixed case, with and without an extension, as Windows
  // reserves them in all these forms.
  const char* devices[][2] = {{"NUL", "TXT"}, {"CON", ""},  {"com1", ""},  {"LPT9", "BAS"},
                              {"Aux", "DAT"}, {"PRN", "X"}, {"COM9", "C"}, {"lpt1", ""}};
  FormattedDisk disk(2);
  for (const auto& device : devices) disk.addFile(device[0], device[1], Bytes(20, 0x31));
  // CONSOLE only begins with a device name, so it must be written on Windows too. There it is the
  // single file; elsewhere all nine are.
  disk.addFile("CONSOLE", "TXT", Bytes(20, 0x32));
  UnpackRun run(fixture::build({disk.image()}));
  EXPECT_EQ(run.result.status, fixture::toolIsWindows() ? 1 : 0);
  if (!fixture::toolIsWindows()) {
    EXPECT_EQ(run.result.err, "");
  }
  EXPECT_EQ(std::count(run.result.out.begin(), run.result.out.end(), '\n'), 9);
  const auto files = run.outputs();
  EXPECT_EQ(files.at("CONSOLE.TXT"), Bytes(20, 0x32));
  EXPECT_EQ(files.size(), fixture::toolIsWindows() ? 1u : 9u);
  if (!fixture::toolIsWindows()) {
    EXPECT_EQ(files.at("NUL.TXT"), Bytes(20, 0x31));
  }
  expectImageIntact(run);
}

}  // namespace
