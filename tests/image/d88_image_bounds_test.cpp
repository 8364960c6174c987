// The reader's work on hostile images, counted: every header is parsed once
// per selection, however the track table names the records and whatever IDs
// they carry, and neither the tracks nor the images share a header.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d88_image.h"
#include "reader_file.h"

namespace {

using fixture::Bytes;
using fixture::Image;
using fixture::record;
using fixture::Record;

constexpr std::size_t kHeader = 0x2B0;
constexpr int kMaxRecords = 65535;

std::uint32_t get32(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int b = 0; b < 4; ++b)
    bytes[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
}

void setEntry(Bytes& bytes, std::size_t image, int track, std::uint32_t entry) {
  put32(bytes, image + 0x20 + 4 * static_cast<std::size_t>(track), entry);
}

// `count` records of no data, with IDs that differ only in their high bits:
// under a multiplicative hash of the ID they would all want the same slots.
std::vector<Record> flood(int count) {
  std::vector<Record> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    records.push_back(record(0, static_cast<std::uint8_t>(k & 0x7F),
                             static_cast<std::uint8_t>(k >> 7 & 0xFF),
                             static_cast<std::uint8_t>(k >> 15 << 7), {}));
  }
  return records;
}

Image floodedTrack(int track, int count) {
  Image image;
  image.tracks[track].records = flood(count);
  return image;
}

struct HostileCase {
  const char* what;
  Bytes file;
  std::vector<int> expectedRecords;  // records each walk of tracks 0, 1, ... meets, as far as given
};

// Every operation that reads records, on every track of every image, in an
// order that would make a reader of one track at a time walk again and again.
struct Work {
  std::uint64_t walkedPerSelection = 0;  // the most headers one selection parsed
  std::uint64_t walkedBySelections = 0;  // headers all the selections parsed together
  std::uint64_t metByAllWalks = 0;       // records met by nextRecord, every track of every image
  std::uint64_t walkedByLookups = 0;     // headers parsed after the selections
  std::uint64_t metByWalks = 0;          // records met by nextRecord, all tracks of one image
  std::uint64_t listedIds = 0;           // IDs readTrackIds gave, all tracks of one image
  std::vector<int> lastImageWalks;       // records met per track of the last image
};

Work probe(D88Image& reader) {
  Work work;
  std::vector<std::uint8_t> ids(4 * 70000);
  std::uint8_t data[256];
  for (int image = 0; image < reader.imageCount(); ++image) {
    const std::uint64_t before = reader.recordsWalked();
    EXPECT_TRUE(reader.selectImage(image));
    const std::uint64_t selected = reader.recordsWalked();
    work.walkedPerSelection = std::max(work.walkedPerSelection, selected - before);
    work.walkedBySelections += selected - before;
    for (int round = 0; round < 4; ++round) {
      for (int t = 0; t < 164; ++t) {
        const int track = round % 2 == 0 ? t : (t * 37 + round) % 164;
        reader.readSector(track, 0, 0, 1, 2, data, sizeof data);
        reader.readSector(track, 9, 9, 9, 9, data, sizeof data);  // absent everywhere
        reader.readSector(track ^ 1, 0, 1, 200, 0, data, sizeof data);
      }
    }
    std::uint64_t met = 0, listed = 0;
    std::vector<int> walks;
    for (int t = 0; t < 164; ++t) {
      D88RecordWalk walk;
      int n = 0;
      if (reader.startRecordWalk(t, &walk)) {
        for (D88Record r; reader.nextRecord(&walk, &r);) ++n;
      }
      walks.push_back(n);
      met += static_cast<std::uint64_t>(n);
      listed += static_cast<std::uint64_t>(
          reader.readTrackIds(t, ids.data(), static_cast<std::int32_t>(ids.size())) / 4);
    }
    work.walkedByLookups += reader.recordsWalked() - selected;
    work.metByWalks = std::max(work.metByWalks, met);
    work.metByAllWalks += met;
    work.listedIds = std::max(work.listedIds, listed);
    work.lastImageWalks = walks;
  }
  return work;
}

std::vector<HostileCase> hostileCases() {
  std::vector<HostileCase> cases;
  {
    Bytes file = fixture::build({floodedTrack(0, kMaxRecords)});
    cases.push_back({"the index flood: one track of 65,535 colliding IDs", file, {kMaxRecords}});
  }
  {
    // Track 1 starts 16 bytes after track 0, inside one run of records: a
    // reader that keeps one track's walk walks the run again at each switch.
    Bytes file = fixture::build({floodedTrack(0, kMaxRecords)});
    setEntry(file, 0, 1, get32(file, 0x20) + 16);
    cases.push_back({"the re-walk: two entries 16 bytes apart", file, {1, kMaxRecords - 1}});
  }
  {
    Bytes file = fixture::build({floodedTrack(0, kMaxRecords)});
    for (int t = 1; t < 164; ++t)
      setEntry(file, 0, t, get32(file, 0x20) + 16 * static_cast<std::uint32_t>(t));
    std::vector<int> walks(163, 1);
    walks.push_back(kMaxRecords - 163);
    cases.push_back({"a staircase: 164 entries 16 bytes apart", file, walks});
  }
  {
    Bytes file = fixture::build({floodedTrack(0, kMaxRecords)});
    for (int t = 1; t < 164; ++t) setEntry(file, 0, t, get32(file, 0x20));
    std::vector<int> walks(163, 0);
    walks.push_back(kMaxRecords);
    cases.push_back({"164 entries naming one start: only the last is a track", file, walks});
  }
  {
    // Track 1 starts inside track 0's first header: that header is no track's.
    Bytes file = fixture::build({floodedTrack(0, kMaxRecords)});
    setEntry(file, 0, 1, get32(file, 0x20) + 8);
    cases.push_back({"an entry into another track's header", file, {0, 1}});
  }
  {
    // Track 0's count promises more records than it holds: it ends where
    // track 1 starts, and track 1's flood is walked once, for track 1 alone.
    Image image = floodedTrack(1, kMaxRecords);
    image.tracks[0].records = {record(0, 0, 1, 2, Bytes(16, 1))};
    image.tracks[0].records[0].recordCount = 9999;
    cases.push_back(
        {"a count that runs into the next track", fixture::build({image}), {1, kMaxRecords}});
  }
  {
    // 64 images whose track 0 names the next image's header, each header's
    // name a record that leads to the next: every image walks the one run.
    std::vector<Image> images(64);
    for (int k = 0; k < 63; ++k) images[static_cast<std::size_t>(k)].diskSize = kHeader;
    images[63] = floodedTrack(0, kMaxRecords);
    Bytes file = fixture::build(images);
    for (std::size_t k = 0; k < 63; ++k) {
      setEntry(file, k * kHeader, 0, kHeader);
      const std::size_t next = (k + 1) * kHeader;    // the next header, read as a record
      file[next + 4] = 0xFF, file[next + 5] = 0xFF;  // its count: 65,535
      file[next + 14] = (kHeader - 16) & 0xFF, file[next + 15] = (kHeader - 16) >> 8;  // its length
    }
    cases.push_back({"64 images sharing one run", file, {kMaxRecords}});
  }
  {
    // More records than the index holds: the last track is cut where it
    // fills, and the walks end there too.
    Image image;
    for (int t = 0; t < 3; ++t) image.tracks[t].records = flood(kMaxRecords);
    cases.push_back({"three floods: more records than the index holds",
                     fixture::build({image}),
                     {kMaxRecords, kMaxRecords, (1 << 17) - 2 * kMaxRecords}});
  }
  return cases;
}

TEST(HostileImages, EveryHeaderIsParsedOncePerSelectionAndBelongsToOneTrack) {
  for (const HostileCase& c : hostileCases()) {
    SCOPED_TRACE(c.what);
    fixture::ReaderFile file(c.file);
    ASSERT_TRUE(file.opened);
    const Work work = probe(file.reader);
    const std::uint64_t headers = c.file.size() / 16;
    EXPECT_LE(work.walkedPerSelection, headers);
    EXPECT_EQ(work.walkedByLookups, 0u);
    // The tracks share no header: all their walks together meet each at most once.
    EXPECT_LE(work.metByWalks, headers);
    // Nor do the images, which lie end to end: those of a file together neither.
    EXPECT_LE(work.walkedBySelections, headers);
    EXPECT_LE(work.metByAllWalks, headers);
    EXPECT_LE(work.listedIds, headers);
    const std::vector<int> walks(
        work.lastImageWalks.begin(),
        work.lastImageWalks.begin() + static_cast<std::ptrdiff_t>(c.expectedRecords.size()));
    EXPECT_EQ(walks, c.expectedRecords);
  }
}

// Lookups in a flood find the first record of each ID, the same in any
// order, and the index answers for the records a walk meets, no other.
TEST(HostileImages, LookupsInAFloodFindEachIdsFirstRecord) {
  Image image;
  std::vector<Record> records = flood(30000);
  for (int k = 0; k < 30000; k += 7) {
    records[static_cast<std::size_t>(k)].data = Bytes(3, static_cast<std::uint8_t>(k));
  }
  Record later = records[14];  // a duplicate of record 14 after the flood
  later.data = Bytes(5, 0xEE);
  records.push_back(later);
  image.tracks[2].records = records;
  fixture::ReaderFile file(fixture::build({image}));
  ASSERT_TRUE(file.reader.selectImage(0));
  std::uint8_t data[8];
  for (int pass = 0; pass < 2; ++pass) {
    for (int j = 0; j < 30000; ++j) {
      const int k = pass == 0 ? j : (j * 7919) % 30000;
      const Record& r = records[static_cast<std::size_t>(k)];
      const std::int32_t expected = k % 7 == 0 ? 3 : 0;
      ASSERT_EQ(file.reader.readSector(2, r.c, r.h, r.r, r.n, data, sizeof data), expected) << k;
      if (expected > 0) {
        ASSERT_EQ(data[0], static_cast<std::uint8_t>(k));
      }
    }
  }
  EXPECT_EQ(file.reader.readSector(2, later.c, later.h, later.r, later.n, data, sizeof data), 3);
  EXPECT_EQ(file.reader.readSector(1, later.c, later.h, later.r, later.n, data, sizeof data), 0);
  EXPECT_EQ(file.reader.recordsWalked(), 30001u);
}

// An image's tracks in file order partition its headers; on a sound image
// that is what the table says, and every record is found where it was.
TEST(HostileImages, ARecordPastItsTracksEndIsNotFoundThere) {
  Image image;
  image.tracks[0].records = {record(0, 0, 1, 2, Bytes(512, 1)), record(0, 0, 2, 2, Bytes(512, 2))};
  image.tracks[0].records[1].recordCount = 3;  // promises one more than it holds
  image.tracks[1].records = {record(0, 1, 1, 2, Bytes(512, 3))};
  fixture::ReaderFile file(fixture::build({image}));
  ASSERT_TRUE(file.reader.selectImage(0));
  std::uint8_t data[512];
  EXPECT_EQ(file.reader.readSector(0, 0, 0, 2, 2, data, 512), 512);
  EXPECT_EQ(file.reader.readSector(0, 0, 1, 1, 2, data, 512), 0);  // track 1's record
  EXPECT_EQ(file.reader.readSector(1, 0, 1, 1, 2, data, 512), 512);
  std::uint8_t ids[16];
  EXPECT_EQ(file.reader.readTrackIds(0, ids, sizeof ids), 8);
}

}  // namespace
