/*
 * Tests the F-BASIC writer by writing to a sector store and reading the result back. kWriter gives
 * the shared writer cases this system's size rules, and those cases cover blank disks, file sizes,
 * replacing, deleting and refusals. The tests written out here cover what is particular to
 * F-BASIC: the sectors of a fresh format, file types and the machine-language frame, and disks
 * from FBasicDisk. They fill a store first, by formatBlank or loadImage, then change it through
 * add, and at last either compare stored sectors or compose the store into an image and mount
 * that.
 */
#include <gtest/gtest.h>

#include "fbasic_disk.h"
#include "writer_cases.h"

namespace {

using fixture::Bytes;
using fixture::FileToWrite;
using fixture::Kind;
using fixture::MediaShape;
using fixture::Written;

constexpr FileSystem kFBasic = FileSystem::fbasic;
constexpr std::uint32_t kCluster = 8 * 256;

std::uint32_t clusterBytes(const MediaShape&) { return kCluster; }
// Room is taken in whole clusters, and an empty file still takes one: 0 and 2048 bytes take 2048,
// 2049 bytes take 4096.
std::uint64_t takes(const MediaShape&, std::uint64_t size) {
  return size == 0 ? kCluster : (size + kCluster - 1) / kCluster * kCluster;
}
// 152 clusters of 2048 bytes, 311296 in all: four clusters a cylinder over 38 cylinders.
std::uint64_t blankFree(const MediaShape&) { return 152 * kCluster; }
// Whole sectors of the file, zeros past its end; one at least.
Bytes readsBack(const Bytes& bytes) {
  // The size read back is a multiple of 256, so 3 bytes come back as 256 and 257 as 512. A test
  // must compare with this and not with the bytes it wrote.
  Bytes out = bytes;
  out.resize(bytes.empty() ? 256 : (bytes.size() + 255) / 256 * 256, 0);
  return out;
}

const fixture::WriterUnderTest kWriter{kFBasic, clusterBytes, takes, blankFree, readsBack, 0, true};

// Logical sector `s` (1 to 32) of cylinder `c`, side 1's at R s - 16.
Bytes sectorOf(const store::SectorStore& st, int c, int s) {
  // Sector 30 of cylinder 20 is on side 1, so it is looked up on track 41 with R 14.
  const int h = s > 16 ? 1 : 0;
  return fixture::storedSector(st, 2 * c + h,
                               {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                static_cast<std::uint8_t>(s - 16 * h), 1});
}

fixture::WriteOutcome add(fixture::HeldStore& held, const FileToWrite& file, bool replace = false) {
  return fixture::addFile(kFBasic, &held.sectors, file, replace);
}

TEST(FBasicWrite, BlankDisksMount) { fixture::expectBlankDisksMount(kWriter); }
TEST(FBasicWrite, FilesOfEverySizeReadBack) { fixture::expectFilesOfEverySize(kWriter); }
TEST(FBasicWrite, ReplaceAndDelete) { fixture::expectReplaceAndDelete(kWriter); }
TEST(FBasicWrite, RefusalsChangeNothing) { fixture::expectRefusalsChangeNothing(kWriter); }
TEST(FBasicWrite, AsciiFilesListAsTheirText) { fixture::expectTextComesBack(kWriter); }

TEST(FBasicWrite, BlankDiskIsAsTheMachineFormatsIt) {
  fixture::HeldStore held;
  fixture::formatBlank(kWriter, fixture::mediaOf(kFBasic)[0], &held);
  Bytes id(256, 0xFF);
  const std::uint8_t head[] = {0x53, 0x20, 0x20, 0x01, 0x01};
  std::copy(head, head + 5, id.begin());
  EXPECT_EQ(sectorOf(held.sectors, 0, 3), id);
  // In the FAT sector only the first byte is 0; each byte after it is 0xFF, the value of a free
  // cluster.
  Bytes fat(256, 0xFF);
  fat[0] = 0x00;
  EXPECT_EQ(sectorOf(held.sectors, 1, 1), fat);
  for (int s = 4; s <= 32; ++s) EXPECT_EQ(sectorOf(held.sectors, 1, s), Bytes(256, 0xFF)) << s;
  EXPECT_EQ(sectorOf(held.sectors, 20, 30), Bytes(256, 0xFF));
  EXPECT_EQ(held.sectors.records[held.sectors.recordCount - 1].id.r, 16);  // side 1: R 1 to 16
}

TEST(FBasicWrite, TypesAndTheMachineLanguageFrame) {
  fixture::HeldStore held;
  fixture::formatBlank(kWriter, fixture::mediaOf(kFBasic)[0], &held);
  FileToWrite code{"GAME", {0x86, 0x01, 0x39}};
  code.hasLoad = true;
  code.load = 0x6000;
  code.hasExec = true;
  code.exec = 0x6001;
  ASSERT_EQ(add(held, code).status, Written::done);
  FileToWrite loadOnly{"LOADER", {0x39}};
  loadOnly.hasLoad = true;
  loadOnly.load = 0x1000;
  ASSERT_EQ(add(held, loadOnly).status, Written::done);
  const std::string text = "10 PRINT\n";
  ASSERT_EQ(add(held, {"TEXT", Bytes(text.begin(), text.end()), Kind::ascii}).status,
            Written::done);
  ASSERT_EQ(add(held, {"PROG", Bytes{0xFF, 0x00}, Kind::program}).status, Written::done);
  ASSERT_EQ(add(held, {"RAW", Bytes{1, 2, 3}}).status, Written::done);
  // Mounted as automatic, so that the written disk must also be recognised as F-BASIC without
  // being told.
  const fixture::ReadVolume read =
      fixture::readVolume(fixture::composeStore(held.sectors), FileSystem::automatic);
  ASSERT_EQ(read.system, kFBasic);
  ASSERT_EQ(read.files.size(), 5u);
  const fixture::ReadFile& game = read.files[0];
  EXPECT_EQ(game.attributes, 2);
  ASSERT_TRUE(game.entry.hasFrame);
  EXPECT_EQ(game.entry.loadAddress, 0x6000);
  EXPECT_EQ(game.entry.execAddress, 0x6001);
  EXPECT_EQ(game.entry.dataLength, 3);
  // The frame around the code: 00, the length 0003, the load address 6000, the three bytes, then
  // FF 00 00 and the start address 6001. High bytes come first.
  EXPECT_EQ(game.bytes, readsBack({0x00, 0x00, 0x03, 0x60, 0x00, 0x86, 0x01, 0x39, 0xFF, 0x00, 0x00,
                                   0x60, 0x01}));
  EXPECT_EQ(read.files[1].entry.execAddress, 0x1000);  // the load address, where none is given
  EXPECT_EQ(read.files[2].attributes, 1);              // data, as ASCII
  EXPECT_TRUE(read.files[2].entry.ascii);
  // The line feed is stored as a carriage return and line feed, and 0x1A closes the text.
  const std::string stored = "10 PRINT\r\n\x1A";
  EXPECT_EQ(read.files[2].bytes, readsBack(Bytes(stored.begin(), stored.end())));
  EXPECT_EQ(read.files[3].attributes, 0);
  EXPECT_FALSE(read.files[3].entry.ascii);
  EXPECT_EQ(read.files[4].attributes, 2);
  EXPECT_FALSE(read.files[4].entry.hasFrame);  // no address: its bytes as they are
  EXPECT_EQ(read.files[4].bytes, readsBack({1, 2, 3}));

  // Addresses that cannot be stored are refused: a start without a load address, or a load address
  // on a BASIC program.
  FileToWrite execOnly{"X", {1}};
  execOnly.hasExec = true;
  EXPECT_EQ(add(held, execOnly).status, Written::notAllowed);
  FileToWrite addressedProgram{"X", {1}, Kind::program};
  addressedProgram.hasLoad = true;
  EXPECT_EQ(add(held, addressedProgram).status, Written::notAllowed);
  // 0x101 bytes from 0xFF00 would end at 0x10001, one byte beyond the 64 KiB address space.
  FileToWrite past{"X", Bytes(0x101, 0)};
  past.hasLoad = true;
  past.load = 0xFF00;
  EXPECT_EQ(add(held, past).status, Written::notAllowed);
}

TEST(FBasicWrite, FixtureDisksChangeOnlyTheSectorsTheyNeed) {
  for (bool sideOneHigh : {false, true}) {
    SCOPED_TRACE(sideOneHigh ? "side 1 at R 17 to 32" : "side 1 at R 1 to 16");
    fixture::FBasicDisk disk(sideOneHigh);
    const Bytes first = disk.addFile({"FIRST", 0, false, 0, {0, 1}, 3, {}}, 1);
    const Bytes second = disk.addFile({"SECOND", 2, false, 0, {3}, 8, {}}, 2, 4);
    fixture::HeldStore held, before;
    ASSERT_TRUE(fixture::loadImage(&held.sectors, fixture::build({disk.image()})));
    // Kept from before the add, as the state that changedRecords compares with.
    before.sectors = held.sectors;
    const Bytes fresh = fixture::pattern(2048 + 2048 + 10, 5);  // clusters 2 (on side 1), 4 and 5
    ASSERT_EQ(add(held, {"FRESH", fresh}).status, Written::done);
    // 4106 bytes fill 16 sectors and 10 bytes of another, hence 17; the other two are the FAT
    // sector and one directory sector.
    EXPECT_EQ(fixture::changedRecords(before.sectors, held.sectors), 17 + 1 + 1);
    fixture::ReadVolume read =
        fixture::readVolume(fixture::composeStore(held.sectors), FileSystem::automatic);
    ASSERT_EQ(read.system, kFBasic);
    ASSERT_EQ(read.files.size(), 3u);
    EXPECT_EQ(read.find("FIRST")->bytes, first);
    EXPECT_EQ(read.find("SECOND")->bytes, second);
    EXPECT_EQ(read.find("FRESH")->bytes, readsBack(fresh));
    // FIRST holds clusters 0 and 1 and SECOND holds 3, so the new file starts in the gap at 2 and
    // goes on past 3.
    EXPECT_EQ(read.find("FRESH")->entry.start, 2u);
    ASSERT_EQ(fixture::deleteFile(kFBasic, &held.sectors, "FIRST").status, Written::done);
    read = fixture::readVolume(fixture::composeStore(held.sectors), kFBasic);
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.find("SECOND")->bytes, second);
    EXPECT_EQ(read.find("FRESH")->bytes, readsBack(fresh));
    // Track 5 is side 1 of cylinder 2, where cluster 2 lies. A record with R 1 is there only when
    // the disk numbers that side from 1; the write must keep the numbering it finds.
    EXPECT_EQ(store::findStored(held.sectors, 5, {2, 1, 1, 1}) == nullptr, sideOneHigh);
  }
}

TEST(FBasicWrite, DamagedVolumesAreNotWritten) {
  struct Case {
    const char* what;
    void (*spoil)(fixture::FBasicDisk&);
  };
  // FIRST runs 0 to 1 and SECOND is cluster 3 alone. Freeing cluster 0 cuts the first chain, and
  // linking 3 to 1 makes the two meet. Cluster 50 belongs to neither file, and 0xA0 is 160, past
  // the last cluster 151, so entries outside the files' chains count too.
  const Case cases[] = {
      {"a chain that breaks off", [](fixture::FBasicDisk& d) { d.setFat(0, 0xFF); }},
      {"two files sharing a cluster", [](fixture::FBasicDisk& d) { d.setFat(3, 1); }},
      {"a FAT value outside the set", [](fixture::FBasicDisk& d) { d.setFat(50, 0xA0); }},
      {"the FAT sector missing", [](fixture::FBasicDisk& d) { d.removeSector(1, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new disk for each case, so that one fault does not carry over into the next.
    fixture::FBasicDisk disk;
    disk.addFile({"FIRST", 0, false, 0, {0, 1}, 3, {}}, 1);
    disk.addFile({"SECOND", 2, false, 0, {3}, 8, {}}, 2);
    c.spoil(disk);
    fixture::expectDamagedNotWritten(kWriter, fixture::build({disk.image()}), "SECOND");
  }
}

}  // namespace
