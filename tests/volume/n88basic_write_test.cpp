/*
 * Checks writing to N88-BASIC volumes, where files are chains of clusters laid out around a system
 * track that holds the directory, an ID sector and three FAT copies. Shared checks run with
 * kWriter, whose sizes come from the geometry of each medium. The other tests compare stored
 * sectors through sectorOf, or add, replace and delete files in a HeldStore and read the composed
 * image back. Contents are compared through readsBack, since the reader returns whole sectors.
 */
#include <gtest/gtest.h>

#include "n88_disk.h"
#include "n88basic.h"
#include "writer_cases.h"

namespace {

using fixture::Bytes;
using fixture::FileToWrite;
using fixture::Kind;
using fixture::MediaShape;
using fixture::Written;

constexpr FileSystem kN88 = FileSystem::n88basic;

// Finds the geometry by media type; a type without one falls back to geometry 0.
const N88Geometry& geometryOf(const MediaShape& m) {
  for (int k = 0; k < kN88GeometryCount; ++k) {
    if (n88Geometry(k).media == m.mediaType) return n88Geometry(k);
  }
  return n88Geometry(0);
}

std::uint32_t clusterBytes(const MediaShape& m) {
  return static_cast<std::uint32_t>(geometryOf(m).sectorsPerCluster * 256);
}

// Rounds up to whole clusters, with one for an empty file. On 2D, where a cluster is 8 × 256 =
// 2048 bytes, 300 bytes take 2048 and 2049 take 4096.
std::uint64_t takes(const MediaShape& m, std::uint64_t size) {
  const std::uint64_t cluster = clusterBytes(m);
  return size == 0 ? cluster : (size + cluster - 1) / cluster * cluster;
}

// Every cluster but the system track's.
std::uint64_t blankFree(const MediaShape& m) {
  // The system track is the one place files may not use; on 2D it costs 16 / 8 = 2 clusters.
  const N88Geometry& g = geometryOf(m);
  const int perTrack = g.sectorsPerTrack / g.sectorsPerCluster;
  return std::uint64_t(g.clusterCount - perTrack) * clusterBytes(m);
}

// Whole sectors of the file, zeros past its end; one at least.
Bytes readsBack(const Bytes& bytes) {
  Bytes out = bytes;
  out.resize(bytes.empty() ? 256 : (bytes.size() + 255) / 256 * 256, 0);
  return out;
}

const fixture::WriterUnderTest kWriter{kN88, clusterBytes, takes, blankFree, readsBack, 0, true};

// The sector R `r` of logical track `track` of a disk of geometry `g` (two
// sides, or one at 2 × C).
Bytes sectorOf(const store::SectorStore& s, const N88Geometry& g, int track, int r) {
  const int index = g.sides == 2 ? track : 2 * track;
  const auto c = static_cast<std::uint8_t>(g.sides == 2 ? track / 2 : track);
  const auto h = static_cast<std::uint8_t>(g.sides == 2 ? track % 2 : 0);
  return fixture::storedSector(s, index, {c, h, static_cast<std::uint8_t>(r), 1});
}

fixture::WriteOutcome add(fixture::HeldStore& held, const FileToWrite& file, bool replace = false) {
  return fixture::addFile(kN88, &held.sectors, file, replace);
}

TEST(N88BasicWrite, BlankDisksMount) { fixture::expectBlankDisksMount(kWriter); }
TEST(N88BasicWrite, FilesOfEverySizeReadBack) { fixture::expectFilesOfEverySize(kWriter); }
TEST(N88BasicWrite, ReplaceAndDelete) { fixture::expectReplaceAndDelete(kWriter); }
TEST(N88BasicWrite, AsciiFilesListAsTheirText) { fixture::expectTextComesBack(kWriter); }
TEST(N88BasicWrite, RefusalsChangeNothing) { fixture::expectRefusalsChangeNothing(kWriter); }

// Works out the system track for each medium: the directory from R 1, then the ID sector, then the
// FAT copies. On 2D these are R 1 to 12, R 13, and R 14 to 16.
TEST(N88BasicWrite, BlankDisksAreAsTheMachineFormatsThem) {
  for (const MediaShape& m : fixture::mediaOf(kN88)) {
    SCOPED_TRACE(m.name);
    const N88Geometry& g = geometryOf(m);
    fixture::HeldStore held;
    fixture::formatBlank(kWriter, m, &held);
    for (int r = 1; r <= g.directorySectors; ++r)
      EXPECT_EQ(sectorOf(held.sectors, g, g.systemTrack, r), Bytes(256, 0xFF));
    // The ID sector is 0xFF but for a zero in its first byte.
    Bytes id(256, 0xFF);
    id[0] = 0x00;
    EXPECT_EQ(sectorOf(held.sectors, g, g.systemTrack, g.directorySectors + 1), id);
    Bytes fat(256, 0xFF);
    const int perTrack = g.sectorsPerTrack / g.sectorsPerCluster;
    // The system track's own clusters are marked 0xFE, so they are not handed out; free ones are
    // 0xFF. On 2D, track 37 gives 37 × 2 = 74 and 75.
    for (int c = 0; c < perTrack; ++c)
      fat[static_cast<std::size_t>(g.systemTrack * perTrack + c)] = 0xFE;
    for (int copy = 0; copy < 3; ++copy)
      EXPECT_EQ(sectorOf(held.sectors, g, g.systemTrack, g.directorySectors + 2 + copy), fat);
    // Every other sector, the boot track's too.
    EXPECT_EQ(sectorOf(held.sectors, g, 0, 1), Bytes(256, 0xFF));
    EXPECT_EQ(sectorOf(held.sectors, g, 3, 5), Bytes(256, 0xFF));
  }
}

// Pins the order in which clusters are chosen, by distance from the system track and not by lowest
// number as on HuBASIC.
TEST(N88BasicWrite, FilesLieNearestTheSystemTrack) {
  fixture::HeldStore held;
  fixture::formatBlank(kWriter, fixture::mediaOf(kN88)[0], &held);  // 2D: clusters 74, 75 reserved
  ASSERT_EQ(add(held, {"THREE", fixture::pattern(3 * 2048, 1)}).status, Written::done);
  ASSERT_EQ(add(held, {"ONE", fixture::pattern(300, 2)}).status, Written::done);
  const N88Geometry& g = n88Geometry(0);
  // R 14 is the first of the three FAT copies, after twelve directory sectors and the ID sector.
  const Bytes fat = sectorOf(held.sectors, g, g.systemTrack, 14);
  // The track after the system's (76, 77), then the one before it (72, 73).
  EXPECT_EQ(fat[76], 77);
  EXPECT_EQ(fat[77], 72);
  // A last link is 0xC0 plus the sectors used: 0xC8 is a full cluster of eight.
  EXPECT_EQ(fat[72], 0xC8);
  EXPECT_EQ(fat[73], 0xC2);  // 300 bytes: two sectors of its cluster used
  const Bytes directory = sectorOf(held.sectors, g, g.systemTrack, 1);
  // Entries are 16 bytes: nine for the name, the attribute at 9 and the first cluster at 10; the
  // array's remaining bytes are zero. No size is stored, so the length has to come from the chain.
  const std::uint8_t entry[16] = {'T', 'H', 'R', 'E', 'E', ' ', ' ', ' ', ' ', 0x01, 76};
  EXPECT_EQ(Bytes(directory.begin(), directory.begin() + 16), Bytes(entry, entry + 16));
  // ONE's first cluster in the second entry: 73, the half of the track before the system's that
  // THREE left free.
  EXPECT_EQ(directory[16 + 10], 73);
  EXPECT_EQ(directory[32], 0xFF);  // never used
}

// A load address is stored inside the file, as a four-byte header in front of the data, since the
// entry has no field for it. The attribute tells the kinds apart: 0x01 binary, 0x00 text, 0x80
// program.
TEST(N88BasicWrite, KindsAndTheBinaryHeader) {
  fixture::HeldStore held;
  fixture::formatBlank(kWriter, fixture::mediaOf(kN88)[0], &held);
  const Bytes code = {0x3E, 0x01, 0xC9};
  FileToWrite binary{"CODE.BIN", code};
  binary.hasLoad = true;
  binary.load = 0xC000;
  ASSERT_EQ(add(held, binary).status, Written::done);
  // Mixes a bare LF with a CR LF: the first must gain a CR, the second must not gain another.
  const std::string listing = "10 PRINT\n20 END\r\n";
  ASSERT_EQ(add(held, {"LIST.ASC", Bytes(listing.begin(), listing.end()), Kind::ascii}).status,
            Written::done);
  const Bytes program = {0x07, 0x80, 0x0A, 0x00, 0x81, 0x00, 0x00, 0x00};
  ASSERT_EQ(add(held, {"PROG", program, Kind::program}).status, Written::done);
  const fixture::ReadVolume read = fixture::readVolume(fixture::composeStore(held.sectors), kN88);
  ASSERT_EQ(read.files.size(), 3u);
  EXPECT_EQ(read.files[0].attributes, 0x01);
  // Load 0xC000 and end 0xC000 + 3 = 0xC003, low bytes first, then the three bytes of code.
  EXPECT_EQ(read.files[0].bytes, readsBack({0x00, 0xC0, 0x03, 0xC0, 0x3E, 0x01, 0xC9}));
  EXPECT_EQ(read.files[1].attributes, 0x00);
  // Text gets the end mark 0x1A here, as the zeros filling up the sector would otherwise follow it
  // directly.
  const std::string stored = "10 PRINT\r\n20 END\r\n\x1A";
  EXPECT_EQ(read.files[1].bytes, readsBack(Bytes(stored.begin(), stored.end())));
  EXPECT_EQ(read.files[2].attributes, 0x80);
  EXPECT_EQ(read.files[2].bytes, readsBack(program));

  // What the volume keeps no room for.
  FileToWrite exec{"X", code};
  exec.hasExec = true;
  EXPECT_EQ(add(held, exec).status, Written::notAllowed);
  FileToWrite loadedText{"X", code, Kind::ascii};
  loadedText.hasLoad = true;
  EXPECT_EQ(add(held, loadedText).status, Written::notAllowed);
  FileToWrite high{"X", code};
  high.hasLoad = true;
  high.load = 0xFFFD;  // its end, 0x10000, has no 16 bits
  EXPECT_EQ(add(held, high).status, Written::notAllowed);
  // 0xFFFC + 3 = 0xFFFF is the highest end that fits. The refusals before it left no file X
  // behind, so the name is still free.
  high.load = 0xFFFC;
  EXPECT_EQ(add(held, high).status, Written::done);
}

// A real data disk's files, as the fixture lays them out.
struct FixtureDisk {
  fixture::N88Disk disk{fixture::kN88_2D};
  Bytes first, second, third;
  FixtureDisk() {
    first = disk.addFile("FIRST", "BAS", {76, 77, 72}, 3, 1, 0, 0x80);
    second = disk.addFile("SECOND", "", {78}, 8, 2, 1, 0x01);
    third = disk.addFile("THIRD", "DAT", {70, 71}, 1, 3, 5, 0x00);
  }
};

TEST(N88BasicWrite, FixtureDiskChangesOnlyTheSectorsItNeeds) {
  FixtureDisk source;
  fixture::HeldStore held, before;
  ASSERT_TRUE(fixture::loadImage(&held.sectors, fixture::build({source.disk.image()})));
  before.sectors = held.sectors;
  const Bytes fresh = fixture::pattern(2048 + 256, 9);  // nine sectors: two clusters
  ASSERT_EQ(add(held, {"NEW.DAT", fresh}).status, Written::done);
  // Nine data sectors, the three FAT copies and one directory sector.
  EXPECT_EQ(fixture::changedRecords(before.sectors, held.sectors), 9 + 3 + 1);
  fixture::ReadVolume read =
      fixture::readVolume(fixture::composeStore(held.sectors), FileSystem::automatic);
  ASSERT_TRUE(read.mounted);
  EXPECT_EQ(read.system, kN88);
  ASSERT_EQ(read.files.size(), 4u);
  EXPECT_EQ(read.find("FIRST.BAS")->bytes, source.first);
  EXPECT_EQ(read.find("SECOND")->bytes, source.second);
  EXPECT_EQ(read.find("THIRD.DAT")->bytes, source.third);
  EXPECT_EQ(read.find("NEW.DAT")->bytes, readsBack(fresh));
  EXPECT_EQ(read.files[2].name, "NEW.DAT");  // the first slot never used, after SECOND

  // Taken again, so that the next count covers the replacement alone.
  before.sectors = held.sectors;
  const Bytes smaller = fixture::pattern(10, 4);
  // The kind is part of the check: Kind::program stores 0x80, the attribute FIRST.BAS already has.
  // Another kind would change the directory sector as well.
  ASSERT_EQ(add(held, {"FIRST.BAS", smaller, Kind::program}, true).status, Written::done);
  // One sector, the three FAT copies; its entry is as it was (the same first cluster).
  EXPECT_EQ(fixture::changedRecords(before.sectors, held.sectors), 1 + 3);
  ASSERT_EQ(fixture::deleteFile(kN88, &held.sectors, "SECOND").status, Written::done);
  read = fixture::readVolume(fixture::composeStore(held.sectors), kN88);
  ASSERT_EQ(read.files.size(), 3u);
  EXPECT_EQ(read.find("FIRST.BAS")->bytes, readsBack(smaller));
  EXPECT_EQ(read.find("SECOND"), nullptr);
  EXPECT_EQ(read.find("THIRD.DAT")->bytes, source.third);
  EXPECT_EQ(read.find("NEW.DAT")->bytes, readsBack(fresh));
}

// Here a track's index is C and not 2 × C, so the writer has to take the placement from the loaded
// image. A wrong guess would look for sectors on tracks that are not there.
TEST(N88BasicWrite, OneSidedDiskAtTrackC) {
  fixture::N88Disk disk(fixture::kN88_1D, true);
  const Bytes kept = disk.addFile("KEPT", "", {40}, 8, 1);
  fixture::HeldStore held;
  ASSERT_TRUE(fixture::loadImage(&held.sectors, fixture::build({disk.image()})));
  const Bytes fresh = fixture::pattern(5000, 2);
  ASSERT_EQ(add(held, {"FRESH", fresh}).status, Written::done);
  const fixture::ReadVolume read = fixture::readVolume(fixture::composeStore(held.sectors), kN88);
  ASSERT_EQ(read.files.size(), 2u);
  EXPECT_EQ(read.find("KEPT")->bytes, kept);
  EXPECT_EQ(read.find("FRESH")->bytes, readsBack(fresh));
  EXPECT_FALSE(read.find("FRESH")->damaged);
}

// Single faults on the fixture's disk: 77 set to the free mark cuts FIRST's chain, 78 linked to 72
// leads SECOND into FIRST, 74 loses the system track's 0xFE, and the last case removes a directory
// sector from track 37. THIRD.DAT's own chain, 70 and 71, is left alone by all four.
TEST(N88BasicWrite, DamagedVolumesAreNotWritten) {
  struct Case {
    const char* what;
    void (*spoil)(fixture::N88Disk&);
  };
  const Case cases[] = {
      {"a chain that breaks off", [](fixture::N88Disk& d) { d.setFat(77, 0xFF); }},
      {"two files sharing a cluster", [](fixture::N88Disk& d) { d.setFat(78, 72); }},
      {"no valid FAT copy", [](fixture::N88Disk& d) { d.setFat(74, 0x00); }},
      {"a directory sector missing", [](fixture::N88Disk& d) { d.removeSector(37, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new disk for each case, so that a refusal can be put down to the one fault named.
    FixtureDisk source;
    c.spoil(source.disk);
    fixture::expectDamagedNotWritten(kWriter, fixture::build({source.disk.image()}), "THIRD.DAT");
  }
}

}  // namespace
