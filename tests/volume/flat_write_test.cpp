/*
 * Checks writing to flat volumes, where a file is one run of 512-byte sectors. Four tests pass
 * kWriter, this layout's sizes and rules, to checks shared with the other layouts. The others
 * format a blank disk or load one into a HeldStore, change it through add and deleteFile, then
 * compose the store into an image and read that back, so writer and reader are held against each
 * other. sectorOf looks at the stored bytes without the reader, for the places where the exact
 * layout matters.
 */
#include <gtest/gtest.h>

#include "formatted_disk.h"
#include "raw_disk.h"
#include "writer_cases.h"

namespace {

using fixture::Bytes;
using fixture::FileToWrite;
using fixture::Kind;
using fixture::MediaShape;
using fixture::Written;

constexpr FileSystem kFlat = FileSystem::flat;

std::uint32_t clusterBytes(const MediaShape&) { return 512; }
// Rounds up to whole sectors: 1 byte takes 512, 513 take 1024. An empty file takes none, which
// lets one be added to a full disk.
std::uint64_t takes(const MediaShape&, std::uint64_t size) { return (size + 511) / 512 * 512; }
// The first 14 of the 1440 sectors are the volume's own, the directory in 7 to 13 among them, so
// files start at sector 14.
std::uint64_t blankFree(const MediaShape&) { return (1440 - 14) * 512; }
Bytes readsBack(const Bytes& bytes) { return bytes; }

const fixture::WriterUnderTest kWriter{kFlat,     clusterBytes, takes, blankFree,
                                       readsBack, 0xFFFF,       false};

// Sector s counted from 0 across both sides, nine to a track; R counts from 1. Sector 14 is on
// track 1: C 0, H 1, R 6. The last 2 is N, for 512 bytes.
Bytes sectorOf(const store::SectorStore& st, int s) {
  const int track = s / 9;
  return fixture::storedSector(
      st, track,
      {static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
       static_cast<std::uint8_t>(s % 9 + 1), 2});
}

fixture::WriteOutcome add(fixture::HeldStore& held, const FileToWrite& file, bool replace = false) {
  return fixture::addFile(kFlat, &held.sectors, file, replace);
}

TEST(FlatWrite, BlankDisksMount) { fixture::expectBlankDisksMount(kWriter); }
TEST(FlatWrite, FilesOfEverySizeReadBack) { fixture::expectFilesOfEverySize(kWriter); }
TEST(FlatWrite, ReplaceAndDelete) { fixture::expectReplaceAndDelete(kWriter); }
TEST(FlatWrite, RefusalsChangeNothing) { fixture::expectRefusalsChangeNothing(kWriter); }

TEST(FlatWrite, BlankDiskAndContiguousFiles) {
  fixture::HeldStore held;
  fixture::formatBlank(kWriter, fixture::mediaOf(kFlat)[0], &held);
  // The directory is zeros; the sectors around it keep the fill 0xE5. Checking 14 as well as 7 to
  // 13 catches a directory cleared one sector too far.
  for (int s = 7; s < 14; ++s) EXPECT_EQ(sectorOf(held.sectors, s), Bytes(512, 0x00)) << s;
  EXPECT_EQ(sectorOf(held.sectors, 0), Bytes(512, 0xE5));
  EXPECT_EQ(sectorOf(held.sectors, 14), Bytes(512, 0xE5));
  const FileToWrite a{"A.TXT", fixture::pattern(1000, 1)}, b{"B", fixture::pattern(3000, 2)},
      c{"C", fixture::pattern(600, 3)};
  // The order of adding decides both slots and places. The files take 2, 6 and 2 sectors, so they
  // start at 14, 14 + 2 = 16 and 16 + 6 = 22.
  for (const FileToWrite* f : {&a, &b, &c}) ASSERT_EQ(add(held, *f).status, Written::done);
  fixture::ReadVolume read =
      fixture::readVolume(fixture::composeStore(held.sectors), FileSystem::automatic);
  ASSERT_EQ(read.system, kFlat);  // a directory with entries proves itself
  ASSERT_EQ(read.files.size(), 3u);
  EXPECT_EQ(read.files[0].entry.start, 14u);
  EXPECT_EQ(read.files[1].entry.start, 16u);
  EXPECT_EQ(read.files[2].entry.start, 22u);
  const Bytes directory = sectorOf(held.sectors, 7);
  // Byte 23 holds the start, sector 14; bytes 28 to 31 hold the size, low byte first: 0x03E8 is
  // 1000.
  const std::uint8_t entry[32] = {'A', ' ', ' ', ' ', ' ', ' ', ' ',  ' ',  'T', 'X', 'T',
                                  0,   0,   0,   0,   0,   0,   0,    0,    0,   0,   0,
                                  0,   14,  0,   0,   0,   0,   0xE8, 0x03, 0,   0};
  EXPECT_EQ(Bytes(directory.begin(), directory.begin() + 32), Bytes(entry, entry + 32));
  // Deleting B moves C's entry up; its sectors take a file that fits them, a
  // larger one goes after C.
  ASSERT_EQ(fixture::deleteFile(kFlat, &held.sectors, "B").status, Written::done);
  // SMALL needs four of the six sectors B left, 16 to 19. LARGE needs eight, more than the two
  // still free there, so it starts at 24, after C's 22 and 23.
  ASSERT_EQ(add(held, {"SMALL", fixture::pattern(2000, 4)}).status, Written::done);
  ASSERT_EQ(add(held, {"LARGE", fixture::pattern(4000, 5)}).status, Written::done);
  read = fixture::readVolume(fixture::composeStore(held.sectors), kFlat);
  ASSERT_EQ(read.files.size(), 4u);
  EXPECT_EQ(read.files[1].name, "C");
  EXPECT_EQ(read.files[1].bytes, c.bytes);
  EXPECT_EQ(read.files[2].entry.start, 16u);
  EXPECT_EQ(read.files[3].entry.start, 24u);
  EXPECT_EQ(read.find("A.TXT")->bytes, a.bytes);
  EXPECT_EQ(read.find("LARGE")->bytes, fixture::pattern(4000, 5));
  // No kinds, no addresses.
  EXPECT_EQ(add(held, {"X", Bytes(1, 1), Kind::ascii}).status, Written::notAllowed);
  FileToWrite loaded{"X", Bytes(1, 1)};
  loaded.hasLoad = true;
  EXPECT_EQ(add(held, loaded).status, Written::notAllowed);
}

// The directory runs out long before the sectors do: seven sectors of sixteen 32-byte entries make
// 112. The refusal still reports the file's need and the bytes free, 1314 sectors, so noRoom does
// not imply that free is less than needed.
TEST(FlatWrite, TheDirectoryHoldsAHundredAndTwelveEntries) {
  fixture::HeldStore held;
  fixture::formatBlank(kWriter, fixture::mediaOf(kFlat)[0], &held);
  for (int k = 0; k < 112; ++k)
    ASSERT_EQ(add(held, {"F" + std::to_string(k), Bytes(10, 1)}).status, Written::done) << k;
  const fixture::WriteOutcome full = add(held, {"LAST", Bytes(10, 1)});
  EXPECT_EQ(full.status, Written::noRoom);
  EXPECT_EQ(full.needed, 512u);
  EXPECT_EQ(full.free, (1440u - 14 - 112) * 512);
  // Replacing F0 needs no new slot, so it succeeds where a new name was refused. The file is still
  // listed first.
  ASSERT_EQ(add(held, {"F0", Bytes(20, 2)}, true).status, Written::done);  // a replacement fits
  const fixture::ReadVolume read = fixture::readVolume(fixture::composeStore(held.sectors), kFlat);
  EXPECT_EQ(read.files.size(), 112u);
  EXPECT_EQ(read.files[0].bytes, Bytes(20, 2));
}

TEST(FlatWrite, AnEmptyFileOnAFullDiskKeepsTheVolumeFound) {
  fixture::HeldStore held;
  fixture::formatBlank(kWriter, fixture::mediaOf(kFlat)[0], &held);
  // Eleven files of 128 sectors and one of 18 take every data sector.
  for (int k = 0; k < 11; ++k) {
    // 0xFFFF bytes round up to 128 sectors, so 11 × 128 + 18 = 1426 = 1440 - 14.
    ASSERT_EQ(add(held, {"F" + std::to_string(k), fixture::pattern(0xFFFF, k)}).status,
              Written::done)
        << k;
  }
  ASSERT_EQ(add(held, {"REST", fixture::pattern(18 * 512, 11)}).status, Written::done);
  ASSERT_EQ(add(held, {"MORE", Bytes(1, 1)}).status, Written::noRoom);
  // Needs a directory slot but no sector, so it is taken just after a one-byte file was refused.
  // The automatic mount below must still recognise the volume with such an entry in it.
  ASSERT_EQ(add(held, {"EMPTY", Bytes()}).status, Written::done);
  const fixture::ReadVolume read =
      fixture::readVolume(fixture::composeStore(held.sectors), FileSystem::automatic);
  ASSERT_EQ(read.system, kFlat);
  ASSERT_EQ(read.files.size(), 13u);
  // find gives null for a name that is not there, so the test stops here before the pointer is
  // used.
  ASSERT_NE(read.find("EMPTY"), nullptr);
  EXPECT_EQ(read.find("EMPTY")->bytes, Bytes());
  EXPECT_EQ(read.find("F10")->bytes, fixture::pattern(0xFFFF, 10));
  EXPECT_EQ(read.find("REST")->bytes, fixture::pattern(18 * 512, 11));
}

TEST(FlatWrite, FixtureDisksChangeOnlyTheSectorsTheyNeed) {
  // The layout's builder, and a raw image of the same disk laid out as D88.
  fixture::FormattedDisk disk;
  const Bytes first = fixture::pattern(1500, 1), second = fixture::pattern(700, 2);
  disk.addFile("FIRST", "BIN", first);
  disk.addFile("SECOND", "", second);
  Bytes raw;
  const fixture::Image built = disk.image("FLAT");
  // Joins the records' data in track order, without their headers, which is what a raw image
  // holds. The shape given below, 80 × 2 × 9, accounts for its 1440 sectors.
  for (const auto& [index, track] : built.tracks)
    for (const fixture::Record& r : track.records)
      raw.insert(raw.end(), r.data.begin(), r.data.end());
  const fixture::Image fromRaw = fixture::imageFromRaw(raw, {80, 2, 9, 2});
  for (const fixture::Image* image : {&built, &fromRaw}) {
    fixture::HeldStore held, before;
    ASSERT_TRUE(fixture::loadImage(&held.sectors, fixture::build({*image})));
    // Kept from before the add, as the count of changed records compares the two stores.
    before.sectors = held.sectors;
    const Bytes fresh = fixture::pattern(1025, 3);  // three sectors
    ASSERT_EQ(add(held, {"FRESH", fresh}).status, Written::done);
    // Three data sectors and the one directory sector with the new entry; a writer that rewrote
    // the whole directory would fail here.
    EXPECT_EQ(fixture::changedRecords(before.sectors, held.sectors), 3 + 1);
    fixture::ReadVolume read =
        fixture::readVolume(fixture::composeStore(held.sectors), FileSystem::automatic);
    ASSERT_EQ(read.system, kFlat);
    ASSERT_EQ(read.files.size(), 3u);
    EXPECT_EQ(read.find("FIRST.BIN")->bytes, first);
    EXPECT_EQ(read.find("SECOND")->bytes, second);
    EXPECT_EQ(read.find("FRESH")->bytes, fresh);
    // FIRST's 1500 bytes take three sectors and SECOND's 700 take two, so the first free sector is
    // 19.
    EXPECT_EQ(read.find("FRESH")->entry.start, 14u + 3 + 2);
    ASSERT_EQ(fixture::deleteFile(kFlat, &held.sectors, "FIRST.BIN").status, Written::done);
    read = fixture::readVolume(fixture::composeStore(held.sectors), kFlat);
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.find("SECOND")->bytes, second);
    EXPECT_EQ(read.find("FRESH")->bytes, fresh);
  }
}

}  // namespace
