/*
 * Edits sector stores in memory and checks them from the outside: a store is loaded from a built
 * D88 image or cleared, changed record by record, then composed to bytes that a D88Image opens
 * from a scratch file. What the reader returns is compared with what was written, or with a second
 * reader that adopted the same store without composing it. The last test drives a cleared store to
 * its limits and checks the result codes. An image has to be selected before a reader's sectors or
 * the store loader are used.
 */
#include "sector_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "composed_store.h"
#include "d88_builder.h"
#include "reader_file.h"

namespace {

using fixture::Bytes;

// The size promised by composedSize must match the bytes produced. A mismatch is recorded without
// stopping, so the caller still gets the bytes to compare.
Bytes composed(const store::SectorStore& sectors) {
  const Bytes out = fixture::composeStore(sectors);
  EXPECT_EQ(out.size(), store::composedSize(sectors));
  return out;
}

// Track numbers here are twice the cylinder plus the side, so cylinder 1, side 1 is track 3, and
// tracks 1 and 2 stay absent between the two that hold records. The second record has nonzero
// deleted, status and density bytes, so a store that lost one of them would not compose to the
// same image.
fixture::Image twoTracks() {
  fixture::Image image;
  image.name = "STORE";
  image.mediaType = 0x10;
  image.writeProtect = 0x10;
  fixture::Record marked = fixture::record(0, 0, 2, 1, fixture::pattern(256, 2));
  marked.deleted = 0x10;
  marked.status = 0xB0;
  marked.density = 0x40;
  image.tracks[0].records = {fixture::record(0, 0, 1, 1, fixture::pattern(256, 1)), marked};
  image.tracks[3].records = {fixture::record(1, 1, 1, 2, fixture::pattern(512, 3))};
  return image;
}

// The order of the members matters: they are initialised as declared, and sectors binds to the
// object that owned already points to.
struct Stored {
  std::unique_ptr<store::SectorStore> owned = std::make_unique<store::SectorStore>();
  store::SectorStore& sectors = *owned;
};

TEST(SectorStore, ASoundImageComposesToItsOwnBytes) {
  // By the D88 layout this is a 688-byte header, two records of 16 + 256 bytes and one of 16 +
  // 512, so 1760 bytes.
  const Bytes original = fixture::build({twoTracks()});
  fixture::ReaderFile file(original);
  ASSERT_TRUE(file.opened);
  ASSERT_TRUE(file.reader.selectImage(0));
  Stored stored;
  ASSERT_TRUE(store::loadStore(&stored.sectors, file.reader));
  EXPECT_EQ(stored.sectors.recordCount, 3);
  EXPECT_EQ(composed(stored.sectors), original);
}

TEST(SectorStore, ChangedAddedAndDroppedRecordsReadBack) {
  fixture::ReaderFile source(fixture::build({twoTracks()}));
  ASSERT_TRUE(source.reader.selectImage(0));
  Stored stored;
  store::SectorStore& sectors = stored.sectors;
  ASSERT_TRUE(store::loadStore(&sectors, source.reader));
  const Bytes longer = fixture::pattern(512, 9);
  const Bytes shorter = fixture::pattern(128, 8);
  // The data's length need not match the ID's size code: code 1 stands for 256 bytes, yet the
  // record takes 512 and is still found under its old ID.
  EXPECT_EQ(store::writeSector(&sectors, 0, {0, 0, 1, 1}, longer.data(), 512),
            store::StoreResult::done);
  EXPECT_EQ(store::writeSector(&sectors, 3, {1, 1, 1, 2}, shorter.data(), 128),
            store::StoreResult::done);
  EXPECT_EQ(store::dropRecord(&sectors, 0, {0, 0, 2, 1}), store::StoreResult::done);
  // With null data the record is a fill: 256 bytes that read back as 0xE5 each.
  EXPECT_EQ(store::addRecord(&sectors, 1, {0, 1, 1, 1}, {0, 0, 0}, nullptr, 256, 0xE5),
            store::StoreResult::done);
  EXPECT_EQ(store::addRecord(&sectors, 0, {0, 0, 3, 1}, {0, 0x10, 0}, shorter.data(), 128, 0),
            store::StoreResult::done);
  // A fill written becomes the record's own bytes.
  EXPECT_EQ(store::addRecord(&sectors, 5, {2, 1, 1, 0}, {0, 0, 0}, nullptr, 128, 0x00),
            store::StoreResult::done);
  EXPECT_EQ(store::writeSector(&sectors, 5, {2, 1, 1, 0}, shorter.data(), 128),
            store::StoreResult::done);

  // Reading the result through a D88Image tests the composed headers and offsets as well as the
  // data.
  fixture::ReaderFile result(composed(sectors));
  ASSERT_TRUE(result.opened);
  EXPECT_EQ(result.reader.container(), Container::d88);
  ASSERT_TRUE(result.reader.selectImage(0));
  EXPECT_STREQ(result.reader.diskName(), "STORE");
  EXPECT_EQ(result.reader.mediaType(), 0x10);
  EXPECT_TRUE(result.reader.writeProtected());
  std::uint8_t ids[64];
  // Four ID bytes per record, in stored order: record 2 is gone and the added record 3 follows
  // record 1.
  const std::uint8_t track0[] = {0, 0, 1, 1, 0, 0, 3, 1};
  ASSERT_EQ(result.reader.readTrackIds(0, ids, sizeof ids), 8);
  EXPECT_EQ(Bytes(ids, ids + 8), Bytes(track0, track0 + 8));
  std::uint8_t sector[1024];
  ASSERT_EQ(result.reader.readSector(0, 0, 0, 1, 1, sector, sizeof sector), 512);
  EXPECT_EQ(Bytes(sector, sector + 512), longer);
  EXPECT_EQ(result.reader.readSector(0, 0, 0, 2, 1, sector, sizeof sector), 0);
  ASSERT_EQ(result.reader.readSector(1, 0, 1, 1, 1, sector, sizeof sector), 256);
  EXPECT_EQ(Bytes(sector, sector + 256), Bytes(256, 0xE5));
  ASSERT_EQ(result.reader.readSector(3, 1, 1, 1, 2, sector, sizeof sector), 128);
  EXPECT_EQ(Bytes(sector, sector + 128), shorter);
  ASSERT_EQ(result.reader.readSector(5, 2, 1, 1, 0, sector, sizeof sector), 128);
  EXPECT_EQ(Bytes(sector, sector + 128), shorter);
  D88RecordWalk walk;
  D88Record record;
  ASSERT_TRUE(result.reader.startRecordWalk(0, &walk));
  // The second call overwrites the first record, so the checks below see the added one. Its count
  // is the track's number of records after the edits: two, less one dropped, plus one added.
  ASSERT_TRUE(result.reader.nextRecord(&walk, &record));
  ASSERT_TRUE(result.reader.nextRecord(&walk, &record));
  EXPECT_EQ(record.count, 2);
  EXPECT_EQ(record.deleted, 0x10);
}

// Everything a reader tells of its current disk, record by record: two
// readers that agree here serve a volume the same bytes.
void expectSameDisk(D88Image& a, D88Image& b) {
  EXPECT_STREQ(a.diskName(), b.diskName());
  EXPECT_EQ(a.mediaType(), b.mediaType());
  EXPECT_EQ(a.writeProtected(), b.writeProtected());
  EXPECT_EQ(a.imageDamaged(), b.imageDamaged());
  // Absent tracks are compared too, so a track present in one reader alone is caught.
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    SCOPED_TRACE(track);
    EXPECT_EQ(a.trackPresent(track), b.trackPresent(track));
    std::uint8_t idsA[4096], idsB[4096];
    const std::int32_t listed = a.readTrackIds(track, idsA, sizeof idsA);
    ASSERT_EQ(listed, b.readTrackIds(track, idsB, sizeof idsB));
    EXPECT_EQ(Bytes(idsA, idsA + listed), Bytes(idsB, idsB + listed));
    D88RecordWalk walkA, walkB;
    ASSERT_EQ(a.startRecordWalk(track, &walkA), b.startRecordWalk(track, &walkB));
    // Reader a drives the loop and b must keep up; the check after the loop that b has nothing
    // left makes the two record counts equal. Tracks without records come through here too, so
    // nextRecord must return false on their walks.
    for (D88Record x, y; a.nextRecord(&walkA, &x);) {
      ASSERT_TRUE(b.nextRecord(&walkB, &y));
      EXPECT_EQ(Bytes({x.c, x.h, x.r, x.n, x.density, x.deleted, x.status}),
                Bytes({y.c, y.h, y.r, y.n, y.density, y.deleted, y.status}));
      EXPECT_EQ(x.count, y.count);
      EXPECT_EQ(x.dataLength, y.dataLength);
      std::uint8_t bytesA[1024], bytesB[1024];
      // The read goes by ID, not by the walk's position. Where two records share an ID, both
      // passes read the same data, and the later record is told apart by its dataLength.
      const std::int32_t got = a.readSector(track, x.c, x.h, x.r, x.n, bytesA, sizeof bytesA);
      ASSERT_EQ(got, b.readSector(track, x.c, x.h, x.r, x.n, bytesB, sizeof bytesB));
      EXPECT_EQ(Bytes(bytesA, bytesA + got), Bytes(bytesB, bytesB + got));
      // A short destination cuts both the same.
      EXPECT_EQ(a.readSector(track, x.c, x.h, x.r, x.n, bytesA, 100),
                b.readSector(track, x.c, x.h, x.r, x.n, bytesB, 100));
    }
    D88Record none;
    EXPECT_FALSE(b.nextRecord(&walkB, &none));
    // No record compared here has this ID, so both readers must answer a failed lookup alike, on
    // absent tracks as well.
    EXPECT_EQ(a.readSector(track, 9, 9, 99, 1, idsA, 256),
              b.readSector(track, 9, 9, 99, 1, idsB, 256));
  }
  // Runs of sectors step through tracks and sides alike.
  a.setSectorRange(1, 16);
  b.setSectorRange(1, 16);
  std::uint8_t runA[8192], runB[8192];
  // The buffer has room for 32 sectors of 256 bytes, the range 1 to 16 twice over. Wherever the
  // run ends, its length, bytes and copied count must agree.
  const std::int32_t run = a.readSectors(0, 0, 0, 1, 1, runA, sizeof runA);
  ASSERT_EQ(run, b.readSectors(0, 0, 0, 1, 1, runB, sizeof runB));
  EXPECT_EQ(Bytes(runA, runA + run), Bytes(runB, runB + run));
  EXPECT_EQ(a.copiedByLastRead(), b.copiedByLastRead());
}

TEST(SectorStore, AStoreReadInPlaceIsTheDiskItComposes) {
  fixture::ReaderFile source(fixture::build({twoTracks()}));
  ASSERT_TRUE(source.reader.selectImage(0));
  Stored stored;
  store::SectorStore& sectors = stored.sectors;
  ASSERT_TRUE(store::loadStore(&sectors, source.reader));
  const Bytes shorter = fixture::pattern(128, 8);
  // Fills, a record grown into new room, an empty track between full ones,
  // and two records of one ID (the first is the one read).
  ASSERT_EQ(store::writeSector(&sectors, 3, {1, 1, 1, 2}, fixture::pattern(1024, 4).data(), 1024),
            store::StoreResult::done);
  for (std::uint8_t r = 1; r <= 16; ++r) {
    ASSERT_EQ(store::addRecord(&sectors, 1, {0, 1, r, 1}, {0, 0, 0}, nullptr, 256, 0xE5),
              store::StoreResult::done);
  }
  // The first record with this ID has 256 bytes and this one 128, so a reader that picked the
  // later one would return a different length.
  ASSERT_EQ(store::addRecord(&sectors, 0, {0, 0, 1, 1}, {0, 0, 0}, shorter.data(), 128, 0),
            store::StoreResult::done);
  // Track 163 is the last one: 2 x 81 + 1.
  ASSERT_EQ(store::addRecord(&sectors, 163, {81, 1, 1, 0}, {0x40, 0, 0}, nullptr, 128, 0x00),
            store::StoreResult::done);
  fixture::ReaderFile composedFile(composed(sectors));
  ASSERT_TRUE(composedFile.reader.selectImage(0));
  // Declared after the store it adopts, so the reader is destroyed first.
  auto inPlace = std::make_unique<D88Image>();
  ASSERT_TRUE(inPlace->adoptStore(sectors));
  EXPECT_EQ(inPlace->imageCount(), 1);
  ASSERT_TRUE(inPlace->selectImage(0));
  EXPECT_FALSE(inPlace->selectImage(1));
  // Selects the disk again after the refused index, so the comparison does not depend on what a
  // failed selection leaves behind.
  ASSERT_TRUE(inPlace->selectImage(0));
  expectSameDisk(composedFile.reader, *inPlace);
  // Closing lets the store go.
  EXPECT_TRUE(inPlace->open(nullptr));
  EXPECT_FALSE(inPlace->selectImage(0));
}

TEST(SectorStore, ChangesThatCannotBeMadeSaySo) {
  Stored stored;
  store::SectorStore& sectors = stored.sectors;
  // The name is cut to 16 characters, which ends it after the TH of THAN.
  store::clearStore(&sectors, "A NAME LONGER THAN SIXTEEN", 0x20, false);
  EXPECT_STREQ(sectors.name, "A NAME LONGER TH");
  const std::uint8_t byte = 1;
  // Valid tracks run from 0 to 163; 164 and -1 are the nearest values outside.
  EXPECT_EQ(store::addRecord(&sectors, 164, {0, 0, 1, 0}, {0, 0, 0}, nullptr, 128, 0),
            store::StoreResult::badTrack);
  EXPECT_EQ(store::addRecord(&sectors, -1, {0, 0, 1, 0}, {0, 0, 0}, nullptr, 128, 0),
            store::StoreResult::badTrack);
  EXPECT_EQ(store::dropRecord(&sectors, 0, {0, 0, 1, 0}), store::StoreResult::noSuchRecord);
  EXPECT_EQ(store::writeSector(&sectors, 0, {0, 0, 1, 0}, &byte, 1),
            store::StoreResult::noSuchRecord);
  // Room for the records' own data runs out; fills need none.
  const Bytes big(0xFFFF, 7);
  store::StoreResult last = store::StoreResult::done;
  std::int32_t added = 0;
  // The same ID is added each time, as duplicates are accepted. The loop ends on the first
  // refusal, which stays in last.
  while ((last = store::addRecord(&sectors, 2, {1, 0, 1, 7}, {0, 0, 0}, big.data(), 0xFFFF, 0)) ==
         store::StoreResult::done) {
    ++added;
  }
  EXPECT_EQ(last, store::StoreResult::full);
  // Whole records that fit: the division drops a remainder too small for another 0xFFFF bytes.
  EXPECT_EQ(added, static_cast<std::int32_t>(store::kDataBytes / 0xFFFF));
  EXPECT_EQ(store::addRecord(&sectors, 2, {1, 0, 2, 7}, {0, 0, 0}, nullptr, 0xFFFF, 0),
            store::StoreResult::done);
  // A write that finds no room leaves the record as it was: still a fill.
  EXPECT_EQ(store::writeSector(&sectors, 2, {1, 0, 2, 7}, big.data(), 0xFFFF),
            store::StoreResult::full);
  const store::StoredRecord* fill = store::findStored(sectors, 2, {1, 0, 2, 7});
  ASSERT_NE(fill, nullptr);
  EXPECT_TRUE(fill->fill);
  EXPECT_EQ(fill->length, 0xFFFF);
  // Records of length 0 need no data room, so the limit met here is the number of records. It
  // gives the same result, full, as running out of data room.
  while (sectors.recordCount < store::kMaxRecords) {
    ASSERT_EQ(store::addRecord(&sectors, 3, {1, 1, 1, 0}, {0, 0, 0}, nullptr, 0, 0),
              store::StoreResult::done);
  }
  EXPECT_EQ(store::addRecord(&sectors, 3, {1, 1, 1, 0}, {0, 0, 0}, nullptr, 0, 0),
            store::StoreResult::full);
}

}  // namespace
