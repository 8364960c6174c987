/*
 * Checks writing to HuBASIC volumes, where files are chains of 4096-byte clusters linked through a
 * FAT. Shared checks run with kWriter, whose functions take their figures from huGeometry; the
 * tests after them compare FAT, directory and fill bytes through sectorOf, or write to a held disk
 * and read the composed image back. FixtureDisk supplies disks not made by the writer, so that the
 * count of changed records and the refusal of damaged volumes do not rest on its own formatting.
 */
#include <gtest/gtest.h>

#include "hu_disk.h"
#include "hubasic.h"
#include "writer_cases.h"

namespace {

using fixture::Bytes;
using fixture::FileToWrite;
using fixture::Kind;
using fixture::MediaShape;
using fixture::Written;

constexpr FileSystem kHu = FileSystem::hubasic;
constexpr std::uint32_t kCluster = 16 * 256;

// Geometry 1 is the 2HD one, with a FAT of two sectors; media types other than 0x20 get geometry
// 0.
const HuGeometry& geometryOf(const MediaShape& m) {
  return huGeometry(m.mediaType == 0x20 ? 1 : 0);
}

std::uint32_t clusterBytes(const MediaShape&) { return kCluster; }
// An empty file still takes a whole cluster, unlike on the flat layout. 4096 bytes take one
// cluster, 4097 take two.
std::uint64_t takes(const MediaShape&, std::uint64_t size) {
  return size == 0 ? kCluster : (size + kCluster - 1) / kCluster * kCluster;
}
// Every cluster after the system's; on 2HD not 128, whose link would read as free.
std::uint64_t blankFree(const MediaShape& m) {
  const HuGeometry& g = geometryOf(m);
  return std::uint64_t(g.clusterCount - g.systemClusters - (g.fatSectors == 2 ? 1 : 0)) * kCluster;
}
// The directory entry records the size in bytes, so a file comes back at its exact length with no
// padding.
Bytes readsBack(const Bytes& bytes) { return bytes; }

const fixture::WriterUnderTest kWriter{kHu,       clusterBytes, takes, blankFree,
                                       readsBack, 0xFFFF,       true};

// Logical sector `ls` of a disk of `sectorsPerTrack`.
Bytes sectorOf(const store::SectorStore& s, int sectorsPerTrack, int ls) {
  const int track = ls / sectorsPerTrack;
  return fixture::storedSector(
      s, track,
      {static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
       static_cast<std::uint8_t>(ls % sectorsPerTrack + 1), 1});
}

fixture::WriteOutcome add(fixture::HeldStore& held, const FileToWrite& file, bool replace = false) {
  return fixture::addFile(kHu, &held.sectors, file, replace);
}

TEST(HuBasicWrite, BlankDisksMount) { fixture::expectBlankDisksMount(kWriter); }
TEST(HuBasicWrite, FilesOfEverySizeReadBack) { fixture::expectFilesOfEverySize(kWriter); }
TEST(HuBasicWrite, ReplaceAndDelete) { fixture::expectReplaceAndDelete(kWriter); }
TEST(HuBasicWrite, AsciiFilesListAsTheirText) { fixture::expectTextComesBack(kWriter); }
TEST(HuBasicWrite, RefusalsChangeNothing) { fixture::expectRefusalsChangeNothing(kWriter); }

// Compares a blank disk with bytes worked out here from the geometry alone, not with what the
// reader makes of it.
TEST(HuBasicWrite, BlankDisksAreAsTheMachineFormatsThem) {
  for (const MediaShape& m : fixture::mediaOf(kHu)) {
    SCOPED_TRACE(m.name);
    const HuGeometry& g = geometryOf(m);
    fixture::HeldStore held;
    fixture::formatBlank(kWriter, m, &held);
    for (int k = 0; k < 16; ++k)
      EXPECT_EQ(sectorOf(held.sectors, g.sectorsPerTrack, g.directoryStart + k), Bytes(256, 0xFF));
    // The FAT's and directory's clusters a chain, its last 0x8F; past the clusters 0x8F.
    Bytes fat(static_cast<std::size_t>(256 * g.fatSectors), 0x8F);
    for (int k = 0; k < g.clusterCount; ++k) {
      // With two FAT sectors, each holds 128 low bytes and then 128 high bytes. Cluster 130 has
      // its low byte at 1 × 256 + 2 = 258 and its high byte at 386. With one sector the cluster
      // number is the offset.
      const int at = g.fatSectors == 2 ? k / 128 * 256 + k % 128 : k;
      // With three system clusters the values are 1, 2, 0x8F and then zeros for free clusters. A
      // last link is 0x80 plus the sectors used less one, so 0x8F means all sixteen.
      fat[static_cast<std::size_t>(at)] =
          static_cast<std::uint8_t>(k + 1 < g.systemClusters    ? k + 1
                                    : k + 1 == g.systemClusters ? 0x8F
                                                                : 0x00);
      // High bytes are zero just for clusters that exist; the rest of each half keeps the 0x8F the
      // array was filled with.
      if (g.fatSectors == 2) fat[static_cast<std::size_t>(at + 128)] = 0;
    }
    // The FAT's second sector is appended so that a two-sector FAT is compared as one run, indexed
    // as above.
    Bytes got = sectorOf(held.sectors, g.sectorsPerTrack, g.fatStart);
    if (g.fatSectors == 2) {
      const Bytes high = sectorOf(held.sectors, g.sectorsPerTrack, g.fatStart + 1);
      got.insert(got.end(), high.begin(), high.end());
    }
    EXPECT_EQ(got, fat);
    EXPECT_EQ(sectorOf(held.sectors, g.sectorsPerTrack, 200), Bytes(256, 0x00));
  }
}

// Covers what an entry keeps beyond name and data: the mode byte (0x01 binary, 0x02 program, 0x04
// text) and the two addresses. Text with a load address is refused.
TEST(HuBasicWrite, ModesAndAddresses) {
  fixture::HeldStore held;
  fixture::formatBlank(kWriter, fixture::mediaOf(kHu)[0], &held);
  FileToWrite code{"GAME.BIN", fixture::pattern(5000, 3)};
  code.hasLoad = true;
  code.load = 0x3000;
  code.hasExec = true;
  code.exec = 0x3010;
  ASSERT_EQ(add(held, code).status, Written::done);
  FileToWrite loadOnly{"LOADER", Bytes(3, 0xC9)};
  loadOnly.hasLoad = true;
  loadOnly.load = 0xD000;
  ASSERT_EQ(add(held, loadOnly).status, Written::done);
  // The bare line feed must be stored as CR LF, so 15 bytes become 16, and that longer size is the
  // one the entry has to record.
  const std::string text = "10 PRINT\n20 END";
  ASSERT_EQ(add(held, {"LIST", Bytes(text.begin(), text.end()), Kind::ascii}).status,
            Written::done);
  ASSERT_EQ(add(held, {"PROG", Bytes{1, 2, 3}, Kind::program}).status, Written::done);
  const fixture::ReadVolume read =
      fixture::readVolume(fixture::composeStore(held.sectors), FileSystem::automatic);
  ASSERT_EQ(read.system, kHu);
  ASSERT_EQ(read.files.size(), 4u);
  EXPECT_EQ(read.files[0].attributes, 0x01);
  EXPECT_EQ(read.files[0].entry.loadAddress, 0x3000);
  EXPECT_EQ(read.files[0].entry.execAddress, 0x3010);
  EXPECT_EQ(read.files[0].bytes, code.bytes);
  EXPECT_EQ(read.files[1].entry.loadAddress, 0xD000);
  EXPECT_EQ(read.files[1].entry.execAddress, 0xD000);  // the load address, where none is given
  EXPECT_EQ(read.files[2].attributes, 0x04);
  const std::string stored = "10 PRINT\r\n20 END";  // its size ends it: no end mark
  EXPECT_EQ(read.files[2].bytes, Bytes(stored.begin(), stored.end()));
  EXPECT_EQ(read.files[3].attributes, 0x02);
  // The entry as the directory holds it.
  const HuGeometry& g = huGeometry(0);
  const Bytes directory = sectorOf(held.sectors, 16, g.directoryStart);
  // Numbers are low byte first: the size 0x1388 (5000) at bytes 18 and 19, load 0x3000 at 20, exec
  // 0x3010 at 22, the first cluster, 2, at 30. The name is padded with spaces to 13 characters
  // before the extension.
  const std::uint8_t entry[32] = {0x01, 'G',  'A', 'M', 'E', ' ', ' ',  ' ',  ' ',  ' ',  ' ',
                                  ' ',  ' ',  ' ', 'B', 'I', 'N', 0x20, 0x88, 0x13, 0x00, 0x30,
                                  0x10, 0x30, 0,   0,   0,   0,   0,    0,    2,    0};
  EXPECT_EQ(Bytes(directory.begin(), directory.begin() + 32), Bytes(entry, entry + 32));
  const Bytes fat = sectorOf(held.sectors, 16, g.fatStart);
  // GAME.BIN went in first, so it has the lowest clusters after the two of the system: 2 links to
  // 3, and 3 ends the chain.
  EXPECT_EQ(fat[2], 3);
  EXPECT_EQ(fat[3], 0x83);  // 5000 bytes: 904 in the second cluster, four sectors
  FileToWrite addressedText{"X", Bytes(1, 'A'), Kind::ascii};
  addressedText.hasLoad = true;
  EXPECT_EQ(add(held, addressedText).status, Written::notAllowed);
}

TEST(HuBasicWrite, A2HDDiskFilledPastCluster128) {
  // Cluster numbers from 128 on keep their high part in the FAT's second half.
  fixture::HeldStore held;
  fixture::formatBlank(kWriter, fixture::mediaOf(kHu)[1], &held);
  std::vector<FileToWrite> files;
  for (int k = 0; k < 16; ++k) {
    // Fifteen files of 16 clusters and one of 6 take 246. With the three system clusters and the
    // skipped 128 that makes 250, and nothing is left.
    files.push_back({"F" + std::to_string(k), fixture::pattern(k < 15 ? 0xFFFF : 6 * kCluster, k)});
    ASSERT_EQ(add(held, files.back()).status, Written::done) << k;
  }
  const fixture::WriteOutcome full = add(held, {"MORE", Bytes(1, 1)});
  EXPECT_EQ(full.status, Written::noRoom);
  EXPECT_EQ(full.free, 0u);
  const fixture::ReadVolume read = fixture::readVolume(fixture::composeStore(held.sectors), kHu);
  ASSERT_EQ(read.files.size(), files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    EXPECT_EQ(read.files[k].bytes, files[k].bytes) << k;
    EXPECT_FALSE(read.files[k].damaged) << k;
  }
  // F7 starts at 115, has 13 clusters up to 127 and three more from 129 to 131, so its chain
  // crosses into the FAT's second sector. F8 then starts at 132, one later than plain counting
  // would give.
  EXPECT_EQ(read.files[7].entry.start, 3u + 7 * 16);  // 115 to 127, then 129 on
  EXPECT_EQ(read.files[8].entry.start, 3u + 8 * 16 + 1);
  ASSERT_EQ(fixture::deleteFile(kHu, &held.sectors, "F8").status, Written::done);
  EXPECT_EQ(add(held, {"MORE", Bytes(0xFFFF, 1)}).status, Written::done);  // in F8's clusters
}

// Two files with gaps left on purpose: cluster base + 2 is free between them, and slots 1 and 2
// lie unused between the entries in slots 0 and 3. The tests rely on both gaps.
struct FixtureDisk {
  fixture::HuDisk disk;
  Bytes first, second;
  int base;  // the first cluster after the system's
  explicit FixtureDisk(const fixture::HuKind& kind) : disk(kind), base(kind.systemClusters) {
    // 5000 bytes are one full cluster and 904 more, hence four sectors used in the second. Chain,
    // sector count and size must agree, or the volume counts as damaged.
    first = disk.addFile({"FIRST", "BAS", 0x02, {base, base + 1}, 4, 5000}, 1);
    second = disk.addFile({"SECOND", "", 0x01, {base + 3}, 16, 4096, 0x1000, 0x1000}, 2, 3);
  }
};

TEST(HuBasicWrite, FixtureDisksChangeOnlyTheSectorsTheyNeed) {
  for (const fixture::HuKind* kind : {&fixture::kHu2D, &fixture::kHu2HD}) {
    SCOPED_TRACE(kind->what);
    FixtureDisk source(*kind);
    fixture::HeldStore held, before;
    ASSERT_TRUE(fixture::loadImage(&held.sectors, fixture::build({source.disk.image()})));
    // Must come before the add; compared afterwards, it shows which records the write touched.
    before.sectors = held.sectors;
    const Bytes fresh = fixture::pattern(4096 + 1, 5);  // a cluster and one sector of the next
    ASSERT_EQ(add(held, {"FRESH.DAT", fresh}).status, Written::done);
    // 17 sectors, the FAT sector of its clusters, the directory sector of its entry.
    EXPECT_EQ(fixture::changedRecords(before.sectors, held.sectors), 17 + 1 + 1);
    fixture::ReadVolume read =
        fixture::readVolume(fixture::composeStore(held.sectors), FileSystem::automatic);
    ASSERT_EQ(read.system, kHu);
    ASSERT_EQ(read.files.size(), 3u);
    EXPECT_EQ(read.find("FIRST.BAS")->bytes, source.first);
    EXPECT_EQ(read.find("SECOND")->bytes, source.second);
    EXPECT_EQ(read.find("FRESH.DAT")->bytes, fresh);
    // The lowest free clusters: the one between the files, then the one after them.
    EXPECT_EQ(read.find("FRESH.DAT")->entry.start, static_cast<std::uint32_t>(source.base + 2));
    EXPECT_EQ(read.files[1].name, "FRESH.DAT");  // slot 1, never used

    // FIRST held the clusters just before FRESH.DAT's; removing it must leave both other chains
    // readable.
    ASSERT_EQ(fixture::deleteFile(kHu, &held.sectors, "FIRST.BAS").status, Written::done);
    read = fixture::readVolume(fixture::composeStore(held.sectors), kHu);
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.find("SECOND")->bytes, source.second);
    EXPECT_EQ(read.find("FRESH.DAT")->bytes, fresh);
  }
}

// Each case breaks one thing on an otherwise sound disk. On 2D base is 2, so FIRST has clusters 2
// and 3 and SECOND has 5. Link 0x09 leads to a free cluster, 0x8F ends FIRST after 4096 of its
// 5000 bytes, and 5 linked to 3 runs into FIRST's chain. Cluster 40 belongs to no file, yet its
// value alone must bar writing.
TEST(HuBasicWrite, DamagedVolumesAreNotWritten) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*spoil)(fixture::HuDisk&);
  };
  const Case cases[] = {
      {"a chain that breaks off", [](fixture::HuDisk& d) { d.setFat(2, 0x09); }},
      {"a chain shorter than its size", [](fixture::HuDisk& d) { d.setFat(2, 0x8F); }},
      {"two files sharing a cluster", [](fixture::HuDisk& d) { d.setFat(5, 3); }},
      {"a FAT value outside the set", [](fixture::HuDisk& d) { d.setFat(40, 0x95); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so one case's damage does not carry over to the next.
    FixtureDisk source(fixture::kHu2D);
    c.spoil(source.disk);
    fixture::expectDamagedNotWritten(kWriter, fixture::build({source.disk.image()}), "SECOND");
  }
}

}  // namespace
