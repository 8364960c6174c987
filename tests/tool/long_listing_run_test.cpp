// The long listing (-L) and the track summaries (--tracks) through the real
// executable, compared with fixed texts.
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container_files.h"
#include "fbasic_disk.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

// A raw FAT12 image from mtools, patched where a test needs what mtools does
// not write: fixed times, attributes and a label entry.
struct PatchedFat {
  // Reads the little-endian boot sector fields to find where the root directory starts: after the
  // reserved sectors and every copy of the FAT. The body must read raw, since bytes has been moved
  // from by then.
  explicit PatchedFat(Bytes bytes) : raw(std::move(bytes)) {
    const int bytesPerSector = raw[0x0B] | raw[0x0C] << 8;
    const int reserved = raw[0x0E] | raw[0x0F] << 8;
    const int sectorsPerFat = raw[0x16] | raw[0x17] << 8;
    // With 512-byte sectors, 1 reserved sector and 2 FATs of 3 sectors, this gives (1 + 2 * 3) *
    // 512 = 3584.
    rootOffset = static_cast<std::size_t>((reserved + raw[0x10] * sectorsPerFat) * bytesPerSector);
  }
  // Returns the byte offset of the first directory entry with this name, given as the 11 stored
  // bytes: 8 of name and 3 of extension, padded with spaces and without a dot. The scan runs to
  // the end of the image, not only through the root, so entries inside subfolders are found as
  // well. A missing name is recorded as a test failure and yields 0.
  std::size_t entry(const std::string& name) const {
    // Directory entries are 32 bytes long, and clusters begin at multiples of 32 bytes from the
    // root, so this step meets the entries of every folder.
    for (std::size_t at = rootOffset; at + 32 <= raw.size(); at += 32) {
      if (std::memcmp(raw.data() + at, name.data(), 11) == 0) return at;
    }
    ADD_FAILURE() << "no entry " << name;
    return 0;
  }
  // Writes the entry's time at 0x16 and its date at 0x18, each low byte first. It packs whatever
  // it is given without checking ranges.
  void setStamp(const std::string& name, int year, int month, int day, int hour, int minute) {
    const std::size_t at = entry(name);
    // The year since 1980 sits above 4 bits of month and 5 bits of day. 1994-03-05 becomes 14 << 9
    // | 3 << 5 | 5 = 0x1C65, stored as 65 1C.
    const int date = (year - 1980) << 9 | month << 5 | day;
    // Seconds are kept in two-second steps, so 17 means 34 seconds. 12:34 becomes 0x6451, and the
    // long listing shows only the minutes of it.
    const int time = hour << 11 | minute << 5 | 17;
    raw[at + 0x16] = static_cast<std::uint8_t>(time);
    raw[at + 0x17] = static_cast<std::uint8_t>(time >> 8);
    raw[at + 0x18] = static_cast<std::uint8_t>(date);
    raw[at + 0x19] = static_cast<std::uint8_t>(date >> 8);
  }
  void setAttributes(const std::string& name, std::uint8_t attributes) {
    // Replaces the whole attribute byte, so the caller must pass every bit the entry is to keep.
    raw[entry(name) + 0x0B] = attributes;
  }
  // A label entry in the root directory's first unused slot.
  void addLabel(const std::string& label) {
    // A first byte of 0 marks a slot that was never used. Deleted entries begin with 0xE5 and are
    // stepped over, and the loop relies on the root having a free slot left.
    std::size_t at = rootOffset;
    while (raw[at] != 0) at += 32;
    std::memcpy(raw.data() + at, label.data(), 11);
    // 0x08 is the attribute bit that makes an entry a volume label instead of a file. The name
    // field holds all 11 characters of the label, padded with spaces.
    raw[at + 0x0B] = 0x08;
  }
  // Patched in place by the setters and by the tests directly. A copy of the struct has its own
  // bytes, so variants of one volume do not affect each other.
  Bytes raw;
  // Worked out once from the boot sector, in bytes; later patches to raw do not move it.
  std::size_t rootOffset;
};

// What -L shows of each disk and entry, rebuilt by jq from the --json lines
// of the same run: the disk's geometry, layout and label, then each entry's
// date and time (to the minute) and its path.
const char* const kLongFromJson =
    "if has(\"entry\") then "
    "(if .modified then (.modified[0:16] | sub(\"T\"; \" \")) else \"-\" end) + \"  \" + .name "
    "else (.geometry // \"no tracks\") + "
    "(if .track0Geometry then \" (track 0 \" + .track0Geometry + \")\" else \"\" end) + "
    "\", \" + .layout + (if .label then \", label \\\"\" + .label + \"\\\"\" else \"\" end) end";

// The same read from the long listing: each disk's line from its geometry
// on, each entry's date column and path; no totals, no empty lines.
std::string longShown(const std::string& listing) {
  std::string shown;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Disk ", 0) == 0) {
      // Starts at the quote and colon that end the disk's name, so a comma within the name does
      // not count as a separator.
      std::size_t at = line.find("\": ");  // then the container and the media
      // The inner search finds the comma after the container, the outer one the comma after the
      // media. From `Disk 1 "LFN": D88, 2D, 80x2x9x512, fat` the text kept is "80x2x9x512, fat".
      at = line.find(", ", line.find(", ", at) + 2);
      // An entry's size is right-aligned with its last digit in column 8, followed by two spaces.
      // The path starts at column 36, so a line must be longer than that. Totals such as "4 files,
      // 34878 bytes" fail this test, and so do empty lines.
      shown += line.substr(at + 2) + "\n";
    } else if (line.size() > 36 && line[8] >= '0' && line[8] <= '9' &&
               line.compare(9, 2, "  ") == 0) {
      std::string date = line.substr(11, 16);
      // The date column is 16 characters wide. An entry without a date has "-" and padding there,
      // and trimming leaves the bare "-" that the jq filter gives for null.
      date.erase(date.find_last_not_of(' ') + 1);
      shown += date + "  " + line.substr(36) + "\n";
    }
  }
  return shown;
}

// --json -l with `options` over `image`, checked against the long listing
// `listing` of the same run: everything -L shows is in the JSON lines.
void expectJsonHoldsLongListing(const std::vector<std::string>& options, const std::string& image,
                                const fs::path& cwd, const std::string& listing) {
  // The options must be those of the listing's own run, without -L and -l, so that both runs
  // select the same disks and decode names the same way.
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--json", "-l", image});
  const RunResult json = fixture::runTool(args, cwd);
  // Both sides are reduced to the same short form before they are compared. Sizes, attributes and
  // kinds are not part of it, only geometry, layout, label, dates and paths.
  EXPECT_EQ(fixture::jq(kLongFromJson, json.out), longShown(listing)) << json.out;
}

// One table of layouts, each listed with -L -l and compared whole.
TEST(LongListingRun, EveryLayout) {
  // A machine without mtools fails the test instead of skipping it, so the FAT cases cannot drop
  // out unnoticed.
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  // The last number is a size code: 128 << 2 = 512 bytes, which the listing shows as 80x2x9x512.
  const fixture::Geometry geometry{80, 2, 9, 2};
  fixture::MtoolsVolume volume(dir / "v.raw", geometry);
  volume.makeFolder("GAMES");
  volume.makeFolder("GAMES/SAVE");
  volume.write("GAMES/START.BAT", Bytes(10, 1));
  // The remainder is 34567 bytes. With the 10, 1 and 300 bytes of the other files it makes the
  // total of 34878, in which folders count neither as files nor as bytes.
  volume.write("GAMES/SAVE/S1.DAT", Bytes(1234567 % 40000, 2));
  volume.makeFolder("ABCDEFGH");
  volume.makeFolder("ABCDEFGH/IJKLMNOP");
  volume.makeFolder("ABCDEFGH/IJKLMNOP/QRSTUVWX");
  volume.write("ABCDEFGH/IJKLMNOP/QRSTUVWX/YZ012345.DAT", Bytes(1, 3));
  volume.write("README.TXT", Bytes(300, 4));
  ASSERT_TRUE(volume.ok());
  PatchedFat fat(volume.bytes());
  // Every entry that will be listed needs a fixed stamp, since mtools dates what it writes by the
  // clock and the expected text is constant. The names are in their stored form, so START.BAT is
  // "START   BAT".
  for (const char* name : {"GAMES      ", "SAVE       ", "START   BAT", "S1      DAT",
                           "ABCDEFGH   ", "IJKLMNOP   ", "QRSTUVWX   ", "YZ012345DAT"}) {
    fat.setStamp(name, 1994, 3, 5, 12, 34);
  }
  fat.setStamp("README  TXT", 2001, 12, 31, 23, 59);
  // The bits are 0x01, 0x02, 0x04 and 0x20, shown as "-rhsa"; the leading place is the "d" of a
  // folder.
  fat.setAttributes("README  TXT", 0x27);  // read-only, hidden, system, archive
  fat.addLabel("MY DISK    ");
  const fixture::Image fatImage = fixture::imageFromRaw(fat.raw, geometry, "FAT DISK");
  // Long names: the path of long names, whole, after the fixed columns.
  fixture::MtoolsVolume named(dir / "named.raw", geometry);
  named.makeFolder("Saved Games");
  named.write("Saved Games/the first adventure.dat", Bytes(42, 5));
  ASSERT_TRUE(named.ok());
  PatchedFat longNames(named.bytes());
  // The date belongs to the short-name entry, so the stamp is set through the alias while the
  // listing shows the long name. The two stamps differ by a minute, which would reveal a date
  // shown on the wrong entry.
  longNames.setStamp("SAVEDG~1   ", 1995, 8, 24, 9, 30);
  longNames.setStamp("THEFIR~1DAT", 1995, 8, 24, 9, 31);
  const fixture::Image longNamesImage = fixture::imageFromRaw(longNames.raw, geometry, "LFN");

  fixture::N88Disk n88(fixture::kN88_2D);
  // The last argument decides the kind listed: 0x80 gives bas, 0x00 asc and 0x01 bin.
  n88.addFile("PROG", "BAS", {2}, 8, 1, 0, 0x80);
  n88.addFile("TEXT", "ASC", {3}, 1, 2, 1, 0x00);
  // Two clusters, of which the last has 2 sectors in use: 8 + 2 sectors of 256 bytes make the 2560
  // bytes listed.
  n88.addFile("CODE", "", {4, 5}, 2, 3, 2, 0x01);

  fixture::HuDisk hu(fixture::kHu2D);
  // The third field is the mode: 0x01 lists as bin, 0x02 as bas, 0x04 as asc and 0x80 as a folder.
  // Sizes come from the byte count, so GAME shows 4000 although its 16 sectors hold 4096.
  hu.addFile({"GAME", "BIN", 0x01, {3}, 16, 4000, 0x8000, 0x8000}, 1);
  hu.addFile({"LIST", "BAS", 0x02, {4}, 1, 200}, 2);
  hu.addFile({"NOTE", "", 0x04, {5}, 1, 1}, 3);
  hu.addFile({"SUB", "", 0x80, {6}, 1, 0}, 4);
  // Mode 0x03 has the bits of both bin and bas, so the listing shows the number itself instead of
  // a kind.
  hu.addFile({"ODD", "", 0x03, {7}, 1, 5}, 5);

  fixture::FormattedDisk empty(40);
  fixture::FormattedDisk first(2);
  first.addFile("A", "TXT", Bytes(10, 1));
  fixture::FormattedDisk second(2);
  // The remainder is 4464 bytes, the size listed for B.DAT.
  second.addFile("B", "DAT", Bytes(70000 % 65536, 2));

  const struct {
    const char* what;
    // More than one image makes a multi-disk file, whose disks are numbered from 1 in this order.
    std::vector<fixture::Image> images;
    std::vector<std::string> options;
    // The whole of standard output, totals and the empty line between disks included.
    std::string listing;
  } cases[] = {
      {"FAT with dates, folders, attributes, a label and a long path",
       {fatImage},
       {"-F", "fat"},
       "Disk 1 \"FAT DISK\": D88, 2D, 80x2x9x512, fat, label \"MY DISK\"\n"
       "        0  1994-03-05 12:34  d----  GAMES/\n"
       "        0  1994-03-05 12:34  d----  GAMES/SAVE/\n"
       "    34567  1994-03-05 12:34  ----a  GAMES/SAVE/S1.DAT\n"
       "       10  1994-03-05 12:34  ----a  GAMES/START.BAT\n"
       "        0  1994-03-05 12:34  d----  ABCDEFGH/\n"
       "        0  1994-03-05 12:34  d----  ABCDEFGH/IJKLMNOP/\n"
       "        0  1994-03-05 12:34  d----  ABCDEFGH/IJKLMNOP/QRSTUVWX/\n"
       "        1  1994-03-05 12:34  ----a  ABCDEFGH/IJKLMNOP/QRSTUVWX/YZ012345.DAT\n"
       "      300  2001-12-31 23:59  -rhsa  README.TXT\n"
       "4 files, 34878 bytes\n"},
      {"FAT with long names",
       {longNamesImage},
       {"-F", "fat"},
       "Disk 1 \"LFN\": D88, 2D, 80x2x9x512, fat\n"
       "        0  1995-08-24 09:30  d----  Saved Games/\n"
       "       42  1995-08-24 09:31  ----a  Saved Games/the first adventure.dat\n"
       "1 file, 42 bytes\n"},
      {"N88-BASIC kinds",
       {n88.image("BASIC")},
       {"-F", "n88basic"},
       "Disk 1 \"BASIC\": D88, 2D, 40x2x16x256, n88basic\n"
       "     2048  -                 bas    PROG.BAS\n"
       "      256  -                 asc    TEXT.ASC\n"
       "     2560  -                 bin    CODE\n"
       "3 files, 4864 bytes\n"},
      {"Hu-BASIC modes",
       {hu.image("X1")},
       {"-F", "hubasic"},
       "Disk 1 \"X1\": D88, 2D, 40x2x16x256, hubasic\n"
       "     4000  -                 bin    GAME.BIN\n"
       "      200  -                 bas    LIST.BAS\n"
       "        1  -                 asc    NOTE\n"
       "        0  -                 dir    SUB/\n"
       "        5  -                 0x03   ODD\n"
       "4 files, 4206 bytes\n"},
      {"an empty disk",
       {empty.image("EMPTY")},
       {},
       "Disk 1 \"EMPTY\": D88, 2D, 40x2x9x512, flat\n0 files, 0 bytes\n"},
      {"a blank disk and no volume",
       {fixture::Image{}},
       {"-F", "fat"},
       "Disk 1 \"\": D88, 2D, no tracks, none\n"},
      {"a multi-disk file, one disk selected with -d",
       {first.image("ONE"), second.image("TWO")},
       {"-d", "2"},
       "Disk 2 \"TWO\": D88, 2D, 2x2x9x512, flat\n"
       "     4464  -                 -      B.DAT\n"
       "1 file, 4464 bytes\n"},
      {"a multi-disk file",
       {first.image("ONE"), second.image("TWO")},
       {},
       "Disk 1 \"ONE\": D88, 2D, 2x2x9x512, flat\n"
       "       10  -                 -      A.TXT\n"
       "1 file, 10 bytes\n"
       "\n"
       "Disk 2 \"TWO\": D88, 2D, 2x2x9x512, flat\n"
       "     4464  -                 -      B.DAT\n"
       "1 file, 4464 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(fixture::build(c.images), false);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-L", "-l", run.imagePath.string()});
    const RunResult result = fixture::runTool(args, run.out);
    // Columns, order, totals and line ends are all part of the comparison.
    EXPECT_EQ(result.out, c.listing);
    expectJsonHoldsLongListing(c.options, run.imagePath.string(), run.out, c.listing);
    // -v changes nothing; without -l the files are written under the same listing.
    args.insert(args.begin(), "-v");
    EXPECT_EQ(fixture::runTool(args, run.out).out, c.listing);
    // The image path is the last argument and -l the one before it. -v and -L stay, so this run
    // extracts the files and still prints the long listing.
    args.erase(args.end() - 2);  // -l
    const RunResult written = fixture::runTool(args, run.out);
    EXPECT_EQ(written.out, c.listing);
    // Compared with the listing run and not with 0, so that writing the files is held to the same
    // outcome as listing them, whatever that is for the case.
    EXPECT_EQ(written.status, result.status);
  }
}

// The disk's line names the container the file is and the geometry read
// from it, for each container the tool reads; the entries' lines are the same.
TEST(LongListingRun, EveryContainerNamed) {
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  const fixture::Geometry geometry{80, 2, 18, 2};  // 1.44 MiB: a geometry every container holds
  fixture::MtoolsVolume volume(dir / "v.raw", geometry);
  volume.makeFolder("DOCS");
  volume.write("DOCS/README.TXT", Bytes(3000, 1));
  ASSERT_TRUE(volume.ok());
  // One patched volume goes into every container below, so a difference between the listings can
  // only come from the container.
  PatchedFat fat(volume.bytes());
  fat.setStamp("DOCS       ", 1990, 1, 2, 3, 4);
  fat.setStamp("README  TXT", 1990, 1, 2, 3, 5);
  fat.addLabel("SHARED     ");
  // A reference to the patched bytes, so the stamps and the label set above are in every container
  // built from it.
  const Bytes& raw = fat.raw;
  fixture::Image image = fixture::imageFromRaw(raw, geometry, "IN D88");
  image.mediaType = 0x20;  // 2HD, as the other containers' media byte says
  // The part after the disk's line, the same for every container that holds the FAT volume.
  const std::string entries =
      "        0  1990-01-02 03:04  d----  DOCS/\n"
      "     3000  1990-01-02 03:05  ----a  DOCS/README.TXT\n"
      "1 file, 3000 bytes\n";
  // A PC-98 2HD disk of 26 sectors of 256 bytes, track 0 of 26 of 128, by its size alone.
  const Bytes pc98(1021696, 0);
  const struct {
    const char* what;
    // The complete file as the tool gets it. Only the D88 case goes through fixture::build.
    Bytes file;
    std::vector<std::string> options;
    std::string listing;
  } cases[] = {
      {"D88",
       fixture::build({image}),
       {"-F", "fat"},
       "Disk 1 \"IN D88\": D88, 2HD, 80x2x18x512, fat, label \"SHARED\"\n" + entries},
      {"FDI",
       fixture::fdiOf(raw, 80, 2, 18, 512, 4096, 0x30),
       {"-F", "fat"},
       "Disk 1 \"\": FDI, 2HD, 80x2x18x512, fat, label \"SHARED\"\n" + entries},
      {"NFD r0, its comment the disk's name",
       fixture::nfdOf(image, "IN NFD"),
       {"-F", "fat"},
       "Disk 1 \"IN NFD\": NFD, 2HD, 80x2x18x512, fat, label \"SHARED\"\n" + entries},
      {"DIM",
       fixture::dimOf(raw, 0x09, 18 * 512),
       {"-F", "fat"},
       "Disk 1 \"\": DIM, 2HD, 80x2x18x512, fat, label \"SHARED\"\n" + entries},
      {"headerless, by its size",
       raw,
       {"-F", "fat"},
       "Disk 1 \"\": headerless, 2HD, 80x2x18x512, fat, label \"SHARED\"\n" + entries},
      {"headerless, by --geometry",
       raw,
       {"-F", "fat", "--geometry=80x2x18x512"},
       "Disk 1 \"\": headerless, 2HD, 80x2x18x512, fat, label \"SHARED\"\n" + entries},
      {"headerless with a track 0 of its own, no file system",
       pc98,
       {"-F", "auto"},
       "Disk 1 \"\": headerless, 2HD, 77x2x26x256 (track 0 26x128), none\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(c.file, false);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-L", "-l", run.imagePath.string()});
    const RunResult result = fixture::runTool(args, run.out);
    // The disk without a file system must succeed too: listing it as none is no error here.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.listing);
    expectJsonHoldsLongListing(c.options, run.imagePath.string(), run.out, c.listing);
  }
}

// A FAT volume's label: the root directory's label entry, else the extended
// boot record's, never its "NO NAME" placeholder.
TEST(LongListingRun, TheVolumeLabel) {
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  const fixture::Geometry geometry{80, 2, 9, 2};
  fixture::MtoolsVolume volume(dir / "v.raw", geometry);
  volume.write("A.TXT", Bytes(5, 1));
  ASSERT_TRUE(volume.ok());
  // Kept const as the base of all the variants, each of which is a patched copy.
  const PatchedFat plain(volume.bytes());
  // 0x29 at this offset says that the label field at 0x2B is present. The cases below patch that
  // field, so the test stops here if mformat left it out.
  ASSERT_EQ(plain.raw[0x26], 0x29);  // mformat writes the extended boot record
  ASSERT_EQ(std::string(plain.raw.begin() + 0x2B, plain.raw.begin() + 0x36), "NO NAME    ");
  // Takes the volume by value and returns the changed copy, leaving the caller's as it was. The
  // label must fill all 11 bytes, since that many are copied.
  const auto withBootLabel = [](PatchedFat fat, const char* label) {
    std::memcpy(fat.raw.data() + 0x2B, label, 11);
    return fat;
  };
  const PatchedFat bootOnly = withBootLabel(plain, "BOOT LABEL ");
  PatchedFat both = bootOnly;
  // The boot record keeps BOOT LABEL, so this volume has two labels and shows which one wins.
  both.addLabel("ENTRY      ");
  PatchedFat deleted = bootOnly;
  deleted.addLabel("ENTRY      ");
  // 0xE5 in the first byte marks the entry deleted, while its label attribute and the rest of the
  // name remain. The listing must therefore look at the first byte and fall back to the boot
  // record.
  deleted.raw[deleted.entry("ENTRY      ")] = 0xE5;
  PatchedFat noSignature = bootOnly;
  // The label text is still in the boot record. Only the signature changes, and that alone must
  // keep the label from being shown.
  noSignature.raw[0x26] = 0x28;
  const struct {
    const char* what;
    // Refers to the volumes above, which live until the end of the test.
    const PatchedFat& fat;
    std::string line;
  } cases[] = {
      {"the placeholder", plain, "Disk 1 \"\": D88, 2D, 80x2x9x512, fat\n"},
      {"the boot record's", bootOnly,
       "Disk 1 \"\": D88, 2D, 80x2x9x512, fat, label \"BOOT LABEL\"\n"},
      {"the entry's before the boot record's", both,
       "Disk 1 \"\": D88, 2D, 80x2x9x512, fat, label \"ENTRY\"\n"},
      {"a deleted entry's is none", deleted,
       "Disk 1 \"\": D88, 2D, 80x2x9x512, fat, label \"BOOT LABEL\"\n"},
      {"no extended boot record", noSignature, "Disk 1 \"\": D88, 2D, 80x2x9x512, fat\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(fixture::build({fixture::imageFromRaw(c.fat.raw, geometry)}), false);
    const RunResult result =
        fixture::runTool({"-F", "fat", "-L", "-l", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    // Only the disk's line is compared, because A.TXT keeps the clock's date, which differs from
    // run to run. Output without a newline gives an empty string here and fails.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), c.line);
    // The date of the day does no harm in this check, since both runs read it from the same image.
    expectJsonHoldsLongListing({"-F", "fat"}, run.imagePath.string(), run.out, result.out);
  }
}

// --json holds what -L shows, to the second: a FAT entry's date and time as
// mtools stored them (local time, no zone), null where they name no time
// (-L's "-"); the disk's geometry and its label, as stored or decoded with -u.
TEST(LongListingRun, JsonGivesTheDateTimeGeometryAndLabel) {
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  const fixture::Geometry geometry{80, 2, 9, 2};
  fixture::MtoolsVolume volume(dir / "v.raw", geometry, "-v GAMEDISK");
  const long long folderTime = 800000038,
                  fileTime = 900001234;  // even seconds: DOS keeps two-second steps
  // The clock is set before each write, so the folder and the file in it get different times and a
  // mix-up would show.
  volume.setClock(folderTime);
  volume.makeFolder("GAMES");
  volume.setClock(fileTime);
  volume.write("GAMES/START.BAT", Bytes(10, 1));
  // Five small files to give the stamps patched in below. Their sizes are all 3, so only the dates
  // set them apart.
  for (const char* name : {"NODATE.TXT", "MONTH13.TXT", "HOUR24.TXT", "SECOND60.TXT", "LAST.TXT"}) {
    volume.write(name, Bytes(3, 2));
  }
  ASSERT_TRUE(volume.ok());
  // mtools dates what it writes in local time, as the stamp keeps it.
  const auto local = [](long long when) {
    const std::time_t time = static_cast<std::time_t>(when);
    char text[32];
    std::strftime(text, sizeof text, "\"%Y-%m-%dT%H:%M:%S\"", std::localtime(&time));
    return std::string(text);
  };
  PatchedFat fat(volume.bytes());
  // Takes the date and time already packed, unlike setStamp, so it can store seconds of choice and
  // values that no calendar or clock has.
  const auto stamp = [&fat](const std::string& name, int date, int time) {
    const std::size_t at = fat.entry(name);
    fat.raw[at + 0x16] = static_cast<std::uint8_t>(time);
    fat.raw[at + 0x17] = static_cast<std::uint8_t>(time >> 8);
    fat.raw[at + 0x18] = static_cast<std::uint8_t>(date);
    fat.raw[at + 0x19] = static_cast<std::uint8_t>(date >> 8);
  };
  // A valid date, 2000-06-15, so that in the two entries using it only the time is out of range.
  const int aDate = (2000 - 1980) << 9 | 6 << 5 | 15;
  // Month 0 and day 0 do not exist, so an all-zero stamp names no time.
  stamp("NODATE  TXT", 0, 0);  // an entry that keeps no date
  // The month has 4 bits, so 13 can be stored although no such month exists.
  stamp("MONTH13 TXT", (2000 - 1980) << 9 | 13 << 5 | 1, 0);
  // The hour has 5 bits and could hold up to 31; 24 is the first value past the end of the day.
  stamp("HOUR24  TXT", aDate, 24 << 11);
  // 30 steps of two seconds are 60 seconds, one step past the last valid value, 29.
  stamp("SECOND60TXT", aDate, 12 << 11 | 30);  // 30 two-second steps
  // The 7 bits of the year end at 127, which is 1980 + 127 = 2107, and 29 steps are 58 seconds.
  stamp("LAST    TXT", 127 << 9 | 12 << 5 | 31,
        23 << 11 | 59 << 5 | 29);  // the last time a stamp holds
  fixture::UnpackRun run(fixture::build({fixture::imageFromRaw(fat.raw, geometry, "DATES")}),
                         false);
  const std::string image = run.imagePath.string();
  const RunResult json = fixture::runTool({"-F", "fat", "--json", "-l", image}, run.out);
  EXPECT_EQ(json.status, 0) << json.err;
  // Disk lines give geometry and label, entry lines the name and the date. tojson keeps null apart
  // from a string, which would have quotes.
  EXPECT_EQ(fixture::jq("if has(\"entry\") then .name + \" \" + (.modified | tojson) else "
                        ".geometry + \" \" + .label end",
                        json.out),
            "80x2x9x512 GAMEDISK\n"
            "GAMES/ " +
                local(folderTime) +
                "\n"
                "GAMES/START.BAT " +
                local(fileTime) +
                "\n"
                "NODATE.TXT null\n"
                "MONTH13.TXT null\n"
                "HOUR24.TXT null\n"
                "SECOND60.TXT null\n"
                "LAST.TXT \"2107-12-31T23:59:58\"\n");
  // The members come after those there were, the lines otherwise as they were.
  EXPECT_EQ(
      json.out.substr(0, json.out.find('\n') + 1),
      "{\"disk\": 1, \"offset\": 0, \"name\": \"DATES\", \"media\": \"2D\", \"mediaByte\": 0, "
      "\"writeProtected\": false, \"size\": " +
          std::to_string(run.imageBytes.size()) +
          ", \"layout\": \"fat\", \"container\": \"d88\", \"geometry\": \"80x2x9x512\", "
          "\"label\": \"GAMEDISK\"}\n");
  // The search text ends with the brace and the newline, so it also fixes "modified" as the last
  // member of an entry.
  EXPECT_NE(json.out.find("\"type\": \"file\", \"damaged\": false, \"result\": \"listed\", "
                          "\"modified\": \"2107-12-31T23:59:58\"}\n"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"result\": \"listed\", \"modified\": null}\n"), std::string::npos)
      << json.out;
  // -L shows the same, to the minute, and "-" for each null.
  const RunResult listing = fixture::runTool({"-F", "fat", "-L", "-l", image}, run.out);
  // The size column still shows 3 bytes: a stamp that names no time affects nothing but the date.
  EXPECT_NE(listing.out.find("        3  -                 ----a  SECOND60.TXT\n"),
            std::string::npos)
      << listing.out;
  EXPECT_NE(listing.out.find("        3  2107-12-31 23:59  ----a  LAST.TXT\n"), std::string::npos)
      << listing.out;
  expectJsonHoldsLongListing({"-F", "fat"}, image, run.out, listing.out);

  // A label in Shift-JIS: its bytes by default, decoded with -u, as -L shows it.
  std::memcpy(fat.raw.data() + fat.entry("GAMEDISK   "), "\x83\x51\x81\x5B\x83\x80     ",
              11);  // ゲーム
  fixture::UnpackRun japanese(fixture::build({fixture::imageFromRaw(fat.raw, geometry)}), false);
  const std::string label = japanese.imagePath.string();
  const struct {
    std::vector<std::string> options;
    std::string member;
  } labels[] = {
      {{"-F", "fat"}, "\"label\": \"\\u0083Q\\u0081[\\u0083\\u0080\"}\n"},
      {{"-F", "fat", "-u"}, "\"label\": \"ゲーム\"}\n"},
  };
  for (const auto& c : labels) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--json", "-l", label});
    const RunResult result = fixture::runTool(args, japanese.out);
    EXPECT_NE(result.out.find(c.member), std::string::npos) << result.out;
  }
  // -u goes to both runs: the label must be decoded on both sides or on neither for the two to
  // agree.
  std::vector<std::string> args = {"-F", "fat", "-u", "-L", "-l", label};
  expectJsonHoldsLongListing({"-F", "fat", "-u"}, label, japanese.out,
                             fixture::runTool(args, japanese.out).out);
}

// Where the layout keeps no date and no label, --json gives none: only FAT
// entries carry "modified", only FAT disks "label"; every disk its geometry.
TEST(LongListingRun, JsonGivesNoDateOrLabelElsewhere) {
  fixture::FormattedDisk flat(2);
  flat.addFile("A", "TXT", Bytes(10, 1));
  fixture::N88Disk n88(fixture::kN88_2D);
  n88.addFile("PROG", "BAS", {2}, 8, 1, 0, 0x80);
  fixture::HuDisk hu(fixture::kHu2D);
  hu.addFile({"GAME", "BIN", 0x01, {3}, 16, 4000, 0x8000, 0x8000}, 1);
  // A folder as well as a file, so the check that "modified" is missing covers both types of
  // entry.
  hu.addFile({"SUB", "", 0x80, {6}, 1, 0}, 4);
  fixture::FBasicDisk fbasic;
  fixture::FBasicFile program;
  program.name = "PROG";
  program.clusters = {5};
  fbasic.addFile(program, 1);
  const struct {
    const char* what;
    fixture::Image image;
    // Passed to -F. The blank disk has nothing to recognise and is read with auto.
    const char* layout;
    std::string members;  // per line: has modified, has label, the geometry
  } cases[] = {
      {"flat", flat.image("FLAT"), "flat", "false false 2x2x9x512\nfalse\n"},
      {"N88-BASIC", n88.image("N88"), "n88basic", "false false 40x2x16x256\nfalse\n"},
      {"Hu-BASIC, a file and a folder", hu.image("HU"), "hubasic",
       "false false 40x2x16x256\nfalse\nfalse\n"},
      {"F-BASIC", fbasic.image(), "fbasic", "false false 40x2x16x256\nfalse\n"},
      {"a blank disk", fixture::Image{}, "auto", "false false null\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(fixture::build({c.image}), false);
    const RunResult json =
        fixture::runTool({"-F", c.layout, "--json", "-l", run.imagePath.string()}, run.out);
    // has() is used because reading a missing member gives null in jq, just like one that is
    // present and null. A blank disk keeps its geometry member with the value null, and trimming
    // the quotes leaves that null as it is.
    EXPECT_EQ(fixture::jq(
                  "if has(\"entry\") then has(\"modified\") | tostring else "
                  "(has(\"modified\") | tostring) + \" \" + (has(\"label\") | tostring) + \" \" + "
                  "(.geometry | tojson | ltrimstr(\"\\\"\") | rtrimstr(\"\\\"\")) end",
                  json.out),
              c.members)
        << json.out;
    // With no label and no dates, the long listing must show "-" for every entry and end the
    // disk's line at the layout.
    expectJsonHoldsLongListing(
        {"-F", c.layout}, run.imagePath.string(), run.out,
        fixture::runTool({"-F", c.layout, "-L", "-l", run.imagePath.string()}, run.out).out);
  }
}

// Covers how -L works with the other options: name decoding, selection by NAME, the long spelling,
// --json, and the combinations that are refused before anything is listed.
TEST(LongListingRun, NamesAndOptions) {
  fixture::FormattedDisk disk(2);
  // The second byte of the first character is 0x5C, the code of a backslash, so a reader that
  // looks at single bytes would take it for one.
  disk.addFile("\x83\x5C\x83\x74\x83\x67", "BAS", Bytes(5, 1));  // ソフト.BAS
  disk.addFile("PLAIN", "TXT", Bytes(6, 2));
  // The disk gets the same Shift-JIS bytes as its name, so one listing checks the decoding of
  // both.
  fixture::UnpackRun run(fixture::build({disk.image("\x83\x5C\x83\x74\x83\x67")}), false);
  const std::string image = run.imagePath.string();
  // -u decodes names and the disk's name; a NAME selects, and the totals count what is listed.
  EXPECT_EQ(fixture::runTool({"-L", "-l", "-u", image, "*.BAS"}, run.out).out,
            "Disk 1 \"ソフト\": D88, 2D, 2x2x9x512, flat\n"
            "        5  -                 -      ソフト.BAS\n"
            "1 file, 5 bytes\n");
  // --long is -L.
  EXPECT_EQ(fixture::runTool({"--long", "-l", image}, run.out).out,
            fixture::runTool({"-L", "-l", image}, run.out).out);
  // --json holds everything already: -L leaves it alone.
  EXPECT_EQ(fixture::runTool({"-L", "-l", "--json", image}, run.out).out,
            fixture::runTool({"-l", "--json", image}, run.out).out);
  const struct {
    std::vector<std::string> args;
    // Only the line that differs; the loop adds the hint that follows each of them.
    std::string err;
  } refused[] = {
      {{"-L", "-O", image}, "d88unpack: -L and -O cannot be used together\n"},
      {{"-L", "--sectors", image}, "d88unpack: -L cannot be used with --sectors\n"},
      {{"--tracks", "-O", image}, "d88unpack: --tracks and -O cannot be used together\n"},
      {{"--tracks", "--raw", image}, "d88unpack: --tracks and --raw cannot be used together\n"},
  };
  for (const auto& c : refused) {
    // The second argument differs in every row, so it is enough to identify the case.
    SCOPED_TRACE(c.args[1]);
    const RunResult result = fixture::runTool(c.args, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err + "Try 'd88unpack --help'.\n");
  }
}

// A closed pipe ends the listings that are the run's whole product quietly.
TEST(LongListingRun, ClosedPipeEndsQuietly) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "no SIGPIPE";
  // Plenty of output for each option: 20 disks of 160 tracks give 3200 lines with --tracks, and
  // 100 files on each disk give 2000 entry lines with -L.
  fixture::FormattedDisk disk(80);
  for (int k = 0; k < 100; ++k) disk.addFile("F" + std::to_string(k), "", Bytes(1, 1));
  fixture::UnpackRun run(fixture::build(std::vector<fixture::Image>(20, disk.image())), false);
  for (const char* option : {"--sectors", "--tracks", "-L"}) {
    SCOPED_TRACE(option);
    fixture::RunSetup setup;
    setup.closedStdout = true;
    std::vector<std::string> args = {option, run.imagePath.string()};
    // -L on its own would extract the files, so it needs -l to be a pure listing. The other two
    // options list without it.
    if (std::string(option) == "-L") args.insert(args.begin(), "-l");
    const RunResult result = fixture::runToolWith(setup, args, run.out);
    // No message about the failed write may appear. The exit status is left unchecked.
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(run.outputs().empty());
  }
}

// Checks that --tracks groups a track's records by size and density, counts the unusual ones after
// the groups, and gives the same sums as JSON. It ends with an image cut short.
TEST(TracksRun, SumUpEachTrack) {
  // A uniform disk: one line a track.
  fixture::FormattedDisk uniform(2);
  // A copy-protected-style disk: an extra record, a deleted one, a mixed track.
  fixture::Image odd;
  auto& track0 = odd.tracks[0].records;
  // Size code 1 stands for 128 << 1 = 256 bytes, so the data length agrees with the code and
  // nothing unusual is counted.
  for (int r = 1; r <= 16; ++r)
    track0.push_back(fixture::record(0, 0, static_cast<std::uint8_t>(r), 1, Bytes(256, 1)));
  // It has the same size and density as the others and joins their group as 17x256. Its odd record
  // number alone does not count as unusual.
  track0.push_back(fixture::record(0, 0, 0xF7, 1, Bytes(256, 2)));  // the extra record
  auto& track1 = odd.tracks[1].records;
  for (int r = 1; r <= 16; ++r)
    track1.push_back(fixture::record(0, 1, static_cast<std::uint8_t>(r), 1, Bytes(256, 3)));
  // Two marked records give "!deleted 2"; they stay in the group of 16, since the mark does not
  // split it.
  track1[3].deleted = 0x10;
  track1[4].deleted = 0x10;
  auto& track2 = odd.tracks[2].records;
  // Track 2 is cylinder 1, side 0, which is why the records that belong here carry 1 and 0.
  fixture::Record fm = fixture::record(1, 0, 1, 0, Bytes(128, 4));
  // 0x40 marks single density, so this record forms the FM group of its own.
  fm.density = 0x40;
  track2.push_back(fm);
  track2.push_back(fixture::record(1, 0, 2, 3, Bytes(1024, 5)));
  // Size code 3 stands for 1024 bytes but only 1000 are there. The group goes by the code, so it
  // still counts in 3x1024.
  track2.push_back(fixture::record(1, 0, 3, 3, Bytes(1000, 6)));  // short: !length
  // Cylinder 9 does not match a track of cylinder 1 and counts under !id. The status set below
  // counts separately, so this one record appears in two counts.
  fixture::Record foreign = fixture::record(9, 0, 4, 3, Bytes(1024, 7));
  foreign.status = 0xB0;
  track2.push_back(foreign);
  // A record of a size code above 7, which no sector has.
  fixture::Image huge;
  // Two ordinary records come first, so the one with code 8 has to form a second group. That group
  // prints the code as N:08 in place of a length, and its 256 bytes count under !length.
  huge.tracks[0].records = {fixture::record(0, 0, 1, 1, Bytes(256, 8)),
                            fixture::record(0, 0, 2, 1, Bytes(256, 8)),
                            fixture::record(0, 0, 3, 8, Bytes(256, 9))};
  const struct {
    const char* what;
    fixture::Image image;
    std::string lines;
  } cases[] = {
      {"a size code above 7", huge, "DISK:01 TRACK:00 RECORDS:3 2x256 MFM, 1xN:08 MFM !length 1\n"},
      {"a uniform disk", uniform.image(),
       "DISK:01 TRACK:00 RECORDS:9 9x512 MFM\n"
       "DISK:01 TRACK:01 RECORDS:9 9x512 MFM\n"
       "DISK:01 TRACK:02 RECORDS:9 9x512 MFM\n"
       "DISK:01 TRACK:03 RECORDS:9 9x512 MFM\n"},
      {"a copy-protected-style disk", odd,
       "DISK:01 TRACK:00 RECORDS:17 17x256 MFM\n"
       "DISK:01 TRACK:01 RECORDS:16 16x256 MFM !deleted 2\n"
       "DISK:01 TRACK:02 RECORDS:4 1x128 FM, 3x1024 MFM !id 1 !length 1 !status 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(fixture::build({c.image}), false);
    const RunResult result = fixture::runTool({"--tracks", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.lines);
    // --tracks only reports; no file may be written even without -l.
    EXPECT_TRUE(run.outputs().empty());
  }
  fixture::UnpackRun run(fixture::build({odd}), false);
  const RunResult json = fixture::runTool({"--tracks", "--json", run.imagePath.string()}, run.out);
  // Unlike the text line, which leaves out counts of zero, the JSON names all four, here with
  // "deleted" as 0.
  EXPECT_NE(
      json.out.find(
          "{\"disk\": 1, \"track\": 2, \"records\": 4, \"groups\": [{\"records\": 1, \"n\": 0, "
          "\"size\": 128, \"density\": \"FM\"}, {\"records\": 3, \"n\": 3, \"size\": 1024, "
          "\"density\": \"MFM\"}], \"unusual\": {\"id\": 1, \"length\": 1, \"deleted\": 0, "
          "\"status\": 1}}\n"),
      std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"layout\": \"tracks\""), std::string::npos);
  // A damaged disk: the track the file cuts off is summed up as far as it goes, and reported.
  const Bytes whole = fixture::build({odd});
  // The last record takes 1040 bytes, a 16-byte header and 1024 of data. Cutting 1030 leaves 10
  // bytes of its header, too few to count it.
  fixture::UnpackRun cut(Bytes(whole.begin(), whole.end() - 1030), false);  // the last record gone
  const RunResult cutResult = fixture::runTool({"--tracks", cut.imagePath.string()}, cut.out);
  EXPECT_EQ(cutResult.status, 1);
  EXPECT_EQ(cutResult.err, "disk 1: damaged\n");
  // The !id and !status counts came from the lost record and vanish with it. The 1000-byte record
  // before it is still there, so !length 1 remains, and the earlier tracks are unchanged.
  EXPECT_EQ(cutResult.out,
            "DISK:01 TRACK:00 RECORDS:17 17x256 MFM\n"
            "DISK:01 TRACK:01 RECORDS:16 16x256 MFM !deleted 2\n"
            "DISK:01 TRACK:02 RECORDS:3 1x128 FM, 2x1024 MFM !length 1\n");
}

}  // namespace
