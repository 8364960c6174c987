// Sector reads by ID, runs across sectors, sides and tracks, and track ID lists.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d88_image.h"
#include "reader_file.h"

namespace {

using fixture::Bytes;
using fixture::Image;
using fixture::ReaderFile;
using fixture::Record;
using fixture::Track;

Bytes filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

using fixture::record;

// A reader with one image, made current.
struct OneImage : ReaderFile {
  explicit OneImage(const Image& image) : ReaderFile(fixture::build({image})) {
    selected = reader.selectImage(0);
  }
  explicit OneImage(const Bytes& bytes) : ReaderFile(bytes) { selected = reader.selectImage(0); }
  bool selected = false;
};

struct SectorCase {
  const char* what;
  std::vector<Record> records;
  int track = 5;                 // where the records are stored
  std::uint32_t tableEntry = 0;  // raw entry for track 5 when non-zero
  int askTrack = 5;
  int c = 2, h = 1, r = 3, n = 2;
  int capacity = 4096;
  int expected;
  std::uint8_t firstByte = 0;  // expected first data byte when something is read

  friend void PrintTo(const SectorCase& c, std::ostream* os) { *os << c.what; }
};

class ReadSector : public testing::TestWithParam<SectorCase> {};

TEST_P(ReadSector, FindsTheFirstRecordWithTheWholeId) {
  const SectorCase& param = GetParam();
  Image image;
  image.tracks[param.track].records = param.records;
  if (param.tableEntry != 0) image.tableOverrides[param.track] = param.tableEntry;
  OneImage file(image);
  ASSERT_TRUE(file.selected);

  std::vector<std::uint8_t> dest(4096 + 16, 0xCC);
  const int got = file.reader.readSector(param.askTrack, param.c, param.h, param.r, param.n,
                                         dest.data(), param.capacity);
  EXPECT_EQ(got, param.expected);
  if (got > 0) {
    EXPECT_EQ(dest[0], param.firstByte);
  }
  // Nothing beyond the count, let alone the capacity, is touched.
  const std::size_t untouched = static_cast<std::size_t>(std::max(got, 0));
  for (std::size_t k = untouched; k < dest.size(); ++k) ASSERT_EQ(dest[k], 0xCC) << k;
}

std::vector<SectorCase> sectorCases() {
  const Record target = record(2, 1, 3, 2, filled(512, 0x55));
  const Record other = record(2, 1, 4, 2, filled(512, 0x66));
  auto withCount = [](Record r, std::uint16_t count) {
    r.recordCount = count;
    return r;
  };
  auto withLength = [](Record r, std::uint16_t length) {
    r.dataLength = length;
    return r;
  };
  // The cases keep a line each: their fields read across as the struct lists them.
  // clang-format off
  return {
      {"found after another record", {other, target}, 5, 0, 5, 2, 1, 3, 2, 4096, 512, 0x55},
      {"first of two equal IDs wins",
       {target, record(2, 1, 3, 2, filled(512, 0x77))}, 5, 0, 5, 2, 1, 3, 2, 4096, 512, 0x55},
      {"N differs: not found", {target}, 5, 0, 5, 2, 1, 3, 3, 4096, 0},
      {"C differs: not found", {target}, 5, 0, 5, 3, 1, 3, 2, 4096, 0},
      {"record count 0 ends the walk", {withCount(target, 0)}, 5, 0, 5, 2, 1, 3, 2, 4096, 0},
      {"record count 1 hides the second record",
       {withCount(other, 1), target}, 5, 0, 5, 2, 1, 3, 2, 4096, 0},
      {"capacity cuts the copy", {target}, 5, 0, 5, 2, 1, 3, 2, 100, 100, 0x55},
      {"capacity 0 copies nothing", {target}, 5, 0, 5, 2, 1, 3, 2, 0, 0},
      {"negative capacity copies nothing", {target}, 5, 0, 5, 2, 1, 3, 2, -5, 0},
      {"data length shorter than nominal", {record(2, 1, 3, 2, filled(256, 0x44))},
       5, 0, 5, 2, 1, 3, 2, 4096, 256, 0x44},
      {"data length longer than nominal", {record(2, 1, 3, 2, filled(1024, 0x45))},
       5, 0, 5, 2, 1, 3, 2, 4096, 1024, 0x45},
      {"data length alone decides where the next record starts",
       {record(2, 1, 4, 0, filled(1024, 0x66)), target}, 5, 0, 5, 2, 1, 3, 2, 4096, 512, 0x55},
      {"data length field shorter than the data",
       {withLength(record(2, 1, 3, 2, filled(512, 0x56)), 10)}, 5, 0, 5, 2, 1, 3, 2, 4096, 10, 0x56},
      {"absent track", {target}, 5, 0, 6, 2, 1, 3, 2, 4096, 0},
      {"track -1", {target}, 5, 0, -1, 2, 1, 3, 2, 4096, 0},
      {"track 164", {target}, 5, 0, 164, 2, 1, 3, 2, 4096, 0},
      {"table entry beyond the disk size", {target}, 5, 0x7FFFFFF0u, 5, 2, 1, 3, 2, 4096, 0},
      {"ID values above 255 never match", {target}, 5, 0, 5, 2 + 256, 1, 3, 2, 4096, 0},
      {"track 163 is readable", {target}, 163, 0, 163, 2, 1, 3, 2, 4096, 512, 0x55},
  };
  // clang-format on
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadSector, testing::ValuesIn(sectorCases()),
                         [](const testing::TestParamInfo<SectorCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST(ReadSectorAtEndOfFile, CountsOnlyBytesThatCameFromTheFile) {
  Image image;
  image.tracks[0].records = {record(0, 0, 1, 2, filled(512, 0x10)),
                             record(0, 0, 2, 2, filled(512, 0x20))};
  const Bytes whole = fixture::build({image});
  std::uint8_t dest[512];
  struct {
    std::size_t cut;  // bytes dropped from the end of the file
    int expected;
  } cases[] = {{0, 512}, {1, 511}, {500, 12}, {512, 0}, {520, 0}, {528, 0}};
  for (const auto& c : cases) {
    Bytes bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(c.cut));
    OneImage file(bytes);
    ASSERT_TRUE(file.selected);
    EXPECT_EQ(file.reader.readSector(0, 0, 0, 2, 2, dest, 512), c.expected) << c.cut;
  }
}

// The reader remembers the records of the track it walked last; no order of
// reads may change a result, also past the records it can remember.
TEST(ReadSector, ResultsDoNotDependOnTheOrderOfReads) {
  Image image;
  for (int r = 1; r <= 100; ++r) {
    image.tracks[0].records.push_back(record(0, 0, static_cast<std::uint8_t>(r), 2,
                                             filled(100 + r, static_cast<std::uint8_t>(r))));
  }
  image.tracks[0].records.push_back(record(0, 0, 50, 2, filled(10, 0xFF)));  // a later duplicate
  image.tracks[1].records.push_back(record(0, 1, 1, 2, filled(512, 0xEE)));
  OneImage file(image);
  ASSERT_TRUE(file.selected);
  std::vector<int> order;
  for (int r = 1; r <= 100; ++r) order.push_back(r);
  for (int r = 100; r >= 1; --r) order.push_back(r);
  for (int k = 0; k < 100; ++k) order.push_back((k * 37) % 100 + 1);
  std::uint8_t dest[512];
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int r = order[k];
    ASSERT_EQ(file.reader.readSector(0, 0, 0, r, 2, dest, 512), 100 + r) << r;
    ASSERT_EQ(dest[0], r);
    ASSERT_EQ(dest[99 + r], r);
    if (k % 10 == 0) {  // another track in between
      ASSERT_EQ(file.reader.readSector(1, 0, 1, 1, 2, dest, 512), 512);
    }
  }
  EXPECT_EQ(file.reader.readSector(0, 0, 0, 101, 2, dest, 512), 0);
}

// A track of 65,535 records, most of them junk, named by all 164 entries of
// the track table: only the last entry is the track, every record is parsed
// once however many lookups follow, and each lookup still finds the first
// record of its ID.
TEST(ReadSector, AHugeTrackIsWalkedOnceForEveryLookup) {
  Image image;
  Track& track = image.tracks[0];
  for (int k = 0; k < 65534; ++k) {
    track.records.push_back(
        record(static_cast<std::uint8_t>(k >> 8), 7, static_cast<std::uint8_t>(k), 3, {}));
  }
  track.records.push_back(record(0, 0, 1, 2, filled(512, 0x5A)));
  Bytes bytes = fixture::build({image});
  const std::uint32_t entry =
      bytes[0x20] | bytes[0x21] << 8 | bytes[0x22] << 16 | bytes[0x23] << 24;
  for (int t = 1; t < 164; ++t) {
    for (int b = 0; b < 4; ++b)
      bytes[0x20 + 4 * t + b] = static_cast<std::uint8_t>(entry >> (8 * b));
  }
  OneImage file(bytes);
  ASSERT_TRUE(file.selected);
  std::uint8_t dest[512];
  for (int round = 0; round < 3; ++round) {
    for (int t = 0; t < 164; ++t) {
      dest[511] = 0;
      ASSERT_EQ(file.reader.readSector(t, 0, 0, 1, 2, dest, 512), t == 163 ? 512 : 0) << t;
      ASSERT_EQ(dest[511], t == 163 ? 0x5A : 0);
      ASSERT_EQ(file.reader.readSector(t, 9, 9, 9, 2, dest, 512), 0);  // absent
      ASSERT_EQ(file.reader.readSector(t, 1, 7, 5, 3, dest, 512), 0);  // a junk record: no data
    }
  }
  EXPECT_EQ(file.reader.recordsWalked(), 65535u);
}

// The reader caches 2 MiB of the file; a file several times as large reads
// the same in any order, each image by turns and jumping within them.
TEST(ReadSector, ResultsDoNotDependOnTheOrderOfReadsAcrossImagesLargerThanTheCache) {
  constexpr int kImages = 4, kTracks = 154, kSectors = 8;  // 1.2 MiB disks of 1 KiB sectors
  std::vector<Image> images(kImages);
  for (int i = 0; i < kImages; ++i) {
    for (int t = 0; t < kTracks; ++t) {
      for (int r = 1; r <= kSectors; ++r) {
        const auto seed = static_cast<std::uint32_t>((i * kTracks + t) * kSectors + r);
        images[static_cast<std::size_t>(i)].tracks[t].records.push_back(
            record(static_cast<std::uint8_t>(t / 2), static_cast<std::uint8_t>(t % 2),
                   static_cast<std::uint8_t>(r), 3, fixture::pattern(1024, seed)));
      }
    }
  }
  ReaderFile file(fixture::build(images));
  ASSERT_TRUE(file.opened);
  ASSERT_EQ(file.reader.imageCount(), kImages);
  std::uint8_t dest[1024];
  std::uint32_t step = 12345;
  for (int k = 0; k < 6000; ++k) {
    step = step * 1103515245u + 12345u;
    const int i = k / 500 % kImages;  // a while on each image, then the next, round and round
    const int t = static_cast<int>(step >> 8) % kTracks;
    const int r = static_cast<int>(step >> 20) % kSectors + 1;
    if (k % 500 == 0) {
      ASSERT_TRUE(file.reader.selectImage(i));
    }
    ASSERT_EQ(file.reader.readSector(t, t / 2, t % 2, r, 3, dest, 1024), 1024) << i << " " << t;
    const fixture::Bytes expected =
        fixture::pattern(1024, static_cast<std::uint32_t>((i * kTracks + t) * kSectors + r));
    ASSERT_EQ(0, std::memcmp(dest, expected.data(), 1024)) << i << " " << t << " " << r;
  }
}

// What the reader remembers of a walk never answers for another track, nor
// after the image is selected again: track -1 reads nothing.
TEST(ReadSector, ATrackOutsideTheTableReadsNothingWhateverWasReadBefore) {
  Image image;
  image.tracks[0].records = {record(0, 0, 1, 2, filled(512, 1)),
                             record(0, 0, 2, 2, filled(512, 2))};
  OneImage file(image);
  ASSERT_TRUE(file.selected);
  std::uint8_t dest[512];
  for (const int again : {0, 1}) {
    ASSERT_EQ(file.reader.readSector(0, 0, 0, 1, 2, dest, 512), 512);
    if (again == 1) {
      ASSERT_TRUE(file.reader.selectImage(0));
    }
    for (const int track : {-1, 1, 164}) {
      EXPECT_EQ(file.reader.readSector(track, 0, 0, 2, 2, dest, 512), 0) << track << again;
      EXPECT_EQ(file.reader.readSectors(track, 0, 0, 2, 2, dest, 512), 0) << track << again;
    }
  }
}

TEST(ReadSectors, WalksTheSectorRangeThenTheOtherSideThenTheNextCylinder) {
  // Cylinders 0 and 1, both sides, sectors 1 to 9; data byte = track * 16 + r.
  Image image;
  for (int track = 0; track < 4; ++track) {
    for (int r = 1; r <= 9; ++r) {
      image.tracks[track].records.push_back(record(
          static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
          static_cast<std::uint8_t>(r), 2, filled(512, static_cast<std::uint8_t>(track * 16 + r))));
    }
  }
  OneImage file(image);
  ASSERT_TRUE(file.selected);
  D88Image& reader = file.reader;
  reader.setSectorRange(1, 9);

  std::vector<std::uint8_t> dest(10 * 512, 0);
  // The directory read: sectors 8 and 9 of track 0, then 1 to 5 of track 1.
  ASSERT_EQ(reader.readSectors(0, 0, 0, 8, 2, dest.data(), 3584), 3584);
  const int directory[] = {0x08, 0x09, 0x11, 0x12, 0x13, 0x14, 0x15};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(dest[static_cast<std::size_t>(k) * 512], directory[k]);

  // From sector 9 of side 1 into cylinder 1, side 0; 700 bytes is 512 + 188.
  std::fill(dest.begin(), dest.end(), 0);
  ASSERT_EQ(reader.readSectors(1, 0, 1, 9, 2, dest.data(), 700), 700);
  EXPECT_EQ(dest[0], 0x19);
  EXPECT_EQ(dest[511], 0x19);
  EXPECT_EQ(dest[512], 0x21);
  EXPECT_EQ(dest[699], 0x21);
  EXPECT_EQ(dest[700], 0);

  EXPECT_EQ(reader.readSectors(0, 0, 0, 1, 2, dest.data(), 0), 0);
  EXPECT_EQ(reader.readSectors(0, 0, 0, 1, 2, dest.data(), -1), 0);
  // Past the last track written, the run breaks off after the whole steps it made.
  EXPECT_EQ(reader.readSectors(3, 1, 1, 8, 2, dest.data(), 4 * 512), 2 * 512);

  // The range decides where a track ends: with 1 to 3, sector 3 is followed by track 1.
  reader.setSectorRange(1, 3);
  ASSERT_EQ(reader.readSectors(0, 0, 0, 3, 2, dest.data(), 1024), 1024);
  EXPECT_EQ(dest[512], 0x11);
}

TEST(ReadSectors, BreaksOffAtAMissingOrShortSector) {
  Image image;
  image.tracks[0].records = {record(0, 0, 1, 2, filled(512, 1)), record(0, 0, 3, 2, filled(512, 3)),
                             record(0, 0, 4, 2, filled(100, 4))};
  OneImage file(image);
  ASSERT_TRUE(file.selected);
  file.reader.setSectorRange(1, 9);
  std::uint8_t dest[2048];
  EXPECT_EQ(file.reader.readSectors(0, 0, 0, 1, 2, dest, 1024), 512);  // sector 2 missing
  EXPECT_EQ(file.reader.copiedByLastRead(), 0);
  EXPECT_EQ(file.reader.readSectors(0, 0, 0, 3, 2, dest, 1024), 512);  // sector 4 short
  // The short sector's bytes are there after the total, and their count is known.
  EXPECT_EQ(file.reader.copiedByLastRead(), 100);
  EXPECT_EQ(dest[512], 4);
  EXPECT_EQ(dest[611], 4);
  EXPECT_EQ(file.reader.readSectors(0, 0, 0, 3, 2, dest, 612), 612);  // 100 bytes suffice
  EXPECT_EQ(file.reader.copiedByLastRead(), 100);
  EXPECT_EQ(file.reader.readSectors(0, 0, 0, 3, 2, dest, 600), 600);
  EXPECT_EQ(file.reader.copiedByLastRead(), 88);
  EXPECT_EQ(file.reader.readSectors(0, 0, 0, 2, 2, dest, 1024), 0);
  EXPECT_EQ(file.reader.copiedByLastRead(), 0);
}

TEST(ReadSectors, SizeCodesOutsideTheUsualRangeHaveAPlainResult) {
  Image image;
  image.tracks[0].records = {record(0, 0, 1, 0, filled(128, 1)), record(0, 0, 2, 0, filled(128, 2)),
                             record(0, 0, 1, 24, filled(300, 3)),
                             record(0, 0, 1, 255, filled(200, 4))};
  OneImage file(image);
  ASSERT_TRUE(file.selected);
  file.reader.setSectorRange(1, 2);
  std::uint8_t dest[512];
  EXPECT_EQ(file.reader.readSectors(0, 0, 0, 1, 0, dest, 256), 256);  // two 128-byte steps
  // Nominal lengths beyond 32 bits: one step covers the whole request.
  EXPECT_EQ(file.reader.readSectors(0, 0, 0, 1, 24, dest, 300), 300);
  EXPECT_EQ(file.reader.readSectors(0, 0, 0, 1, 24, dest, 301), 0);
  EXPECT_EQ(file.reader.readSectors(0, 0, 0, 1, 255, dest, 200), 200);
  for (int n : {-1, -2147483647 - 1, 256, 2147483647}) {
    EXPECT_EQ(file.reader.readSectors(0, 0, 0, 1, n, dest, 128), 0) << n;
  }
}

TEST(ReadTrackIds, ListsEveryRecordInTrackOrderUpToTheCapacity) {
  Image image;
  image.tracks[2].records = {record(1, 0, 3, 2, filled(512, 0)), record(1, 0, 1, 1, filled(256, 0)),
                             record(9, 9, 9, 9, filled(10, 0))};
  OneImage file(image);
  ASSERT_TRUE(file.selected);
  std::uint8_t ids[32];
  std::memset(ids, 0xCC, sizeof ids);
  ASSERT_EQ(file.reader.readTrackIds(2, ids, 32), 12);
  const std::uint8_t expected[] = {1, 0, 3, 2, 1, 0, 1, 1, 9, 9, 9, 9};
  EXPECT_EQ(std::memcmp(ids, expected, sizeof expected), 0);
  EXPECT_EQ(ids[12], 0xCC);

  std::memset(ids, 0xCC, sizeof ids);
  EXPECT_EQ(file.reader.readTrackIds(2, ids, 8), 8);
  EXPECT_EQ(ids[8], 0xCC);
  EXPECT_EQ(file.reader.readTrackIds(2, ids, 6), 4);  // only whole IDs fit
  EXPECT_EQ(ids[4], 1);
  EXPECT_EQ(ids[5], 0);  // from the earlier call: nothing past the capacity written
  EXPECT_EQ(file.reader.readTrackIds(2, ids, 0), 0);
  EXPECT_EQ(file.reader.readTrackIds(2, ids, -4), 0);
  EXPECT_EQ(file.reader.readTrackIds(3, ids, 32), 0);
  EXPECT_EQ(file.reader.readTrackIds(164, ids, 32), 0);
}

TEST(ReadTrackIds, RecordCountZeroWalksOnUntilTheFileEnds) {
  Image image;
  Record a = record(0, 0, 1, 2, filled(20, 0));
  a.recordCount = 0;
  Record b = a;
  b.r = 2;
  image.tracks[0].records = {a, b};
  Bytes bytes = fixture::build({image});
  bytes.resize(bytes.size() + 10, 0xEE);  // a torn header at the end is not listed
  OneImage file(bytes);
  ASSERT_TRUE(file.selected);
  std::uint8_t ids[64];
  EXPECT_EQ(file.reader.readTrackIds(0, ids, 64), 8);
  EXPECT_EQ(ids[6], 2);
}

// Every prefix of a small image, every operation: plain results, no access
// outside the buffers (the sanitizer build checks the accesses).
TEST(DamagedFiles, EveryTruncationGivesAPlainResult) {
  Image image;
  image.tracks[0].records = {record(0, 0, 1, 2, filled(512, 1)),
                             record(0, 0, 2, 2, filled(512, 2))};
  image.tracks[1].records = {record(0, 1, 1, 2, filled(512, 3))};
  const Bytes whole = fixture::build({image, image});
  for (std::size_t size = 0; size <= whole.size(); size += 7) {
    ReaderFile file(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    ASSERT_TRUE(file.opened);
    D88Image& reader = file.reader;
    reader.setSectorRange(1, 2);
    for (int index = 0; index < reader.imageCount(); ++index) {
      reader.selectImage(index);
      std::uint8_t dest[1024];
      std::uint8_t ids[16];
      const int one = reader.readSector(0, 0, 0, 2, 2, dest, 512);
      const int run = reader.readSectors(0, 0, 0, 1, 2, dest, 1024);
      const int listed = reader.readTrackIds(0, ids, 16);
      ASSERT_TRUE(one >= 0 && one <= 512) << size;
      ASSERT_TRUE(run == 0 || run == 512 || run == 1024) << size;
      ASSERT_TRUE(listed >= 0 && listed <= 8 && listed % 4 == 0) << size;
      if (size == whole.size()) {
        EXPECT_EQ(one, 512);
        EXPECT_EQ(run, 1024);
        EXPECT_EQ(listed, 8);
      }
    }
  }
}

}  // namespace

namespace {

// The walk of a track's records ends where the sector lookups stop looking,
// and gives every header field as stored.
TEST(RecordWalk, EndsWhereTheLookupsStopAndGivesEveryField) {
  const auto counted = [](std::uint8_t r, std::uint16_t count) {
    Record one = record(0, 0, r, 1, Bytes(256, r));
    one.recordCount = count;
    return one;
  };
  const struct {
    const char* what;
    std::vector<Record> records;
    std::vector<int> walked;  // the R of each record met
    bool cut;
  } cases[] = {
      {"as many as the count says",
       {counted(1, 3), counted(2, 3), counted(3, 3), counted(4, 3)},
       {1, 2, 3},
       false},
      {"a count of 0 ends it at once", {counted(1, 0), counted(2, 2)}, {1}, false},
      {"a record whose count equals its place ends it",
       {counted(1, 9), counted(2, 2), counted(3, 9)},
       {1, 2},
       false},
      {"the file ends first", {counted(1, 5), counted(2, 5)}, {1, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image image;
    image.tracks[3].records = c.records;
    OneImage file(image);
    D88RecordWalk walk;
    ASSERT_TRUE(file.reader.startRecordWalk(3, &walk));
    std::vector<int> walked;
    for (D88Record met; file.reader.nextRecord(&walk, &met);) walked.push_back(met.r);
    EXPECT_EQ(walked, c.walked);
    EXPECT_EQ(walk.cut, c.cut);
  }
  Image image;
  Record odd = record(7, 1, 0xF5, 3, Bytes(100, 9));
  odd.density = 0x40, odd.deleted = 0x10, odd.status = 0xB0;
  image.tracks[2].records = {odd};
  OneImage file(image);
  D88RecordWalk walk;
  D88Record met;
  EXPECT_FALSE(file.reader.startRecordWalk(5, &walk));  // an absent track
  ASSERT_TRUE(file.reader.startRecordWalk(2, &walk));
  ASSERT_TRUE(file.reader.nextRecord(&walk, &met));
  EXPECT_EQ(std::vector<int>({met.c, met.h, met.r, met.n, met.count, met.density, met.deleted,
                              met.status, met.dataLength}),
            std::vector<int>({7, 1, 0xF5, 3, 1, 0x40, 0x10, 0xB0, 100}));
  // Its data, read by where it starts, short reads and long ones alike.
  Bytes data(200000, 0);
  EXPECT_EQ(file.reader.readImageBytes(met.dataOffset, data.data(), 100), 100);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 100), Bytes(100, 9));
  EXPECT_EQ(file.reader.readImageBytes(0, data.data(), 200000), 0x2B0 + 16 + 100);
  EXPECT_EQ(data[0x2B0 + 16], 9);
}

}  // namespace
