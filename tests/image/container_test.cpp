// The reader's containers: which one a file is, told by its content, and the
// records of a laid-out disk served by ID, by walk and by place.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "container_files.h"
#include "d88_image.h"
#include "raw_disk.h"
#include "reader_file.h"

namespace {

using fixture::Bytes;
using fixture::ReaderFile;

// The IDs that track `track` of the current image lists.
std::string idsOf(D88Image& reader, int track) {
  std::uint8_t ids[4 * 64];
  const int size = reader.readTrackIds(track, ids, sizeof ids);
  std::string text;
  for (int k = 0; k < size; k += 4) {
    text += std::to_string(ids[k]) + "/" + std::to_string(ids[k + 1]) + "/" +
            std::to_string(ids[k + 2]) + "/" + std::to_string(ids[k + 3]) + " ";
  }
  return text;
}

Bytes withBoot(std::size_t size, int bytesPerSector, int sectorsPerTrack) {
  Bytes bytes(size, 0);
  bytes[0x0B] = static_cast<std::uint8_t>(bytesPerSector),
  bytes[0x0C] = static_cast<std::uint8_t>(bytesPerSector >> 8);
  bytes[0x18] = static_cast<std::uint8_t>(sectorsPerTrack);
  return bytes;
}

TEST(Containers, ToldApartByContent) {
  const Bytes fdi = fixture::fdiOf(fixture::pattern(2 * 2 * 8 * 512, 1), 2, 2, 8, 512, 32);
  Bytes fdiReserved = fdi;
  fdiReserved[0] = 1;
  Bytes fdiLonger = fdi;
  fdiLonger.push_back(0);
  fixture::Image one;
  one.tracks[0].records = {fixture::record(0, 0, 1, 1, Bytes(256, 1))};
  const Bytes nfd = fixture::nfdOf(one);
  const Bytes dim = fixture::dimOf(fixture::pattern(2 * 18 * 512, 2), 0x09, 18 * 512);
  Bytes dimUnknown = dim;
  dimUnknown[0] = 0x05;
  Bytes dimWrongSize = dim;
  dimWrongSize.push_back(0);
  Bytes notNfd = nfd;
  notNfd[14] = 'X';  // "T98FDDIMAGE.R0" then a byte that is not 0
  // Headerless bytes whose first sector reads as a blank D88 image (no
  // track) of a disk size past the file's end, and D88 files that are blank.
  const auto blank = [](std::size_t size, std::uint32_t diskSize) {
    Bytes bytes(size, 0);
    bytes[0] = 0x01;
    for (int k = 0; k < 4; ++k)
      bytes[0x1C + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(diskSize >> (8 * k));
    return bytes;
  };
  const struct {
    const char* what;
    Bytes bytes;
    Container container;
    int images;  // -1: any (a file of no container is indexed as D88 images)
    ContainerProblem problem;
    int cylinders;  // of a laid-out disk: the last track index present / heads; -1 to skip
  } cases[] = {
      {"NFD r0", nfd, Container::nfd, 1, ContainerProblem::none, -1},
      {"NFD signature without its zero byte", notNfd, Container::none, -1, ContainerProblem::none,
       -1},
      {"FDI", fdi, Container::fdi, 1, ContainerProblem::none, 2},
      {"FDI whose reserved number is not 0", fdiReserved, Container::none, -1,
       ContainerProblem::none, -1},
      {"FDI longer than header and data", fdiLonger, Container::none, -1, ContainerProblem::none,
       -1},
      {"FDI of 85 cylinders: 82 of them read",
       fixture::fdiOf(fixture::pattern(85 * 2 * 128, 3), 85, 2, 1, 128, 32), Container::fdi, 1,
       ContainerProblem::cylindersPastTheLast, 82},
      {"FDI shorter: damaged", Bytes(fdi.begin(), fdi.end() - 1), Container::fdi, 1,
       ContainerProblem::cut, 2},
      {"DIM", dim, Container::dim, 1, ContainerProblem::none, 1},
      {"DIM of an unknown media type", dimUnknown, Container::dim, 0,
       ContainerProblem::unknownMedia, -1},
      {"DIM whose size disagrees", dimWrongSize, Container::none, -1, ContainerProblem::none, -1},
      {"D88", fixture::build({one}), Container::d88, 1, ContainerProblem::none, -1},
      {"shorter than a D88 header: an empty D88 container", Bytes(100, 0x41), Container::d88, 0,
       ContainerProblem::none, -1},
      {"160 KB headerless", Bytes(163840, 0), Container::raw, 1, ContainerProblem::none, 40},
      {"X1 .2d", Bytes(327680, 0), Container::raw, 1, ContainerProblem::none, 40},
      {"2D of 8 x 512 by its boot record", withBoot(327680, 512, 8), Container::raw, 1,
       ContainerProblem::none, 40},
      {"HDM", Bytes(1261568, 0), Container::raw, 1, ContainerProblem::none, 77},
      {"N88-BASIC 2HD", Bytes(1021696, 0), Container::raw, 1, ContainerProblem::none, 77},
      {"2HD of 26 x 256", Bytes(1025024, 0), Container::raw, 1, ContainerProblem::none, 77},
      {"1.44 MB", Bytes(1474560, 0), Container::raw, 1, ContainerProblem::none, 80},
      {"a size of no known disk", Bytes(737281, 0), Container::none, -1, ContainerProblem::none,
       -1},
      {"X1 .2d whose first bytes read as a blank image past its end", blank(327680, 0x00213012),
       Container::raw, 1, ContainerProblem::none, 40},
      {"a blank D88 image as long as the file", blank(327680, 327680), Container::d88, 1,
       ContainerProblem::none, -1},
      {"a blank D88 image past the end of a file of no headerless size", blank(5000, 0x10000),
       Container::d88, 1, ContainerProblem::none, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderFile file(c.bytes);
    ASSERT_TRUE(file.opened);
    D88Image& reader = file.reader;
    EXPECT_EQ(reader.container(), c.container);
    if (c.images >= 0) {
      EXPECT_EQ(reader.imageCount(), c.images);
    }
    EXPECT_EQ(reader.containerProblem(), c.problem);
    if (c.cylinders < 0) continue;
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(reader.imageOffset(), 0);
    EXPECT_FALSE(reader.storesD88());
    int last = -1;
    for (int track = 0; track < 164; ++track) last = reader.trackPresent(track) ? track : last;
    EXPECT_EQ(last / 2 + 1, c.cylinders);
  }
}

// Each field of an FDI header that must agree, changed alone (the data size
// following the others, so that only that field is wrong): the FDD type is
// not read, and the bounds are the header's.
TEST(Containers, FdiHeaderFieldsThatMustAgree) {
  const Bytes fdi = fixture::fdiOf(fixture::pattern(2 * 2 * 8 * 512, 1), 2, 2, 8, 512, 32);
  const auto with = [&fdi](int offset, std::uint32_t value, std::size_t size) {
    Bytes bytes = fdi;
    bytes.resize(size, 0);
    const auto put = [&bytes](int at, std::uint32_t v) {
      for (int k = 0; k < 4; ++k)
        bytes[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    put(offset, value);
    const auto get = [&bytes](int at) {
      return static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(at)] |
                                        bytes[static_cast<std::size_t>(at) + 1] << 8 |
                                        bytes[static_cast<std::size_t>(at) + 2] << 16 |
                                        bytes[static_cast<std::size_t>(at) + 3] << 24);
    };
    put(0x0C, get(0x10) * get(0x14) * get(0x18) * get(0x1C));
    return bytes;
  };
  const std::size_t size = fdi.size();
  const struct {
    const char* what;
    Bytes bytes;
    Container container;
    ContainerProblem problem;
  } cases[] = {
      {"any FDD type", with(0x04, 0xFFFFFFFFu, size), Container::fdi, ContainerProblem::none},
      {"a header of 31 bytes", with(0x08, 31, size - 1), Container::none, ContainerProblem::none},
      {"a header past the file's end", with(0x08, 0x10000, size), Container::fdi,
       ContainerProblem::cut},
      {"sectors of 128 bytes", with(0x10, 128, 32 + 2 * 2 * 8 * 128), Container::fdi,
       ContainerProblem::none},
      {"sectors of 2048 bytes", with(0x10, 2048, size), Container::none, ContainerProblem::none},
      {"sectors of 500 bytes", with(0x10, 500, size - 8 * 12 * 4), Container::none,
       ContainerProblem::none},
      {"64 sectors a track", with(0x14, 64, size), Container::fdi, ContainerProblem::cut},
      {"65 sectors a track", with(0x14, 65, size), Container::none, ContainerProblem::none},
      {"no sector", with(0x14, 0, size), Container::none, ContainerProblem::none},
      {"one head", with(0x18, 1, 32 + 2 * 8 * 512), Container::fdi, ContainerProblem::none},
      {"three heads", with(0x18, 3, size), Container::none, ContainerProblem::none},
      {"90 cylinders", with(0x1C, 90, size), Container::fdi,
       ContainerProblem::cylindersPastTheLast},
      {"91 cylinders", with(0x1C, 91, size), Container::none, ContainerProblem::none},
      {"no cylinder", with(0x1C, 0, size), Container::none, ContainerProblem::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderFile file(c.bytes);
    ASSERT_TRUE(file.opened);
    EXPECT_EQ(file.reader.container(), c.container);
    EXPECT_EQ(file.reader.containerProblem(), c.problem);
  }
}

// DIM's media types give the geometry of each present track; the tracks
// follow one another in the file in the order of the map.
TEST(Containers, DimGeometriesByMediaType) {
  const struct {
    std::uint8_t media;
    int sectors, sizeCode;
  } cases[] = {{0x00, 8, 3}, {0x01, 9, 3}, {0x02, 15, 2}, {0x03, 9, 3}, {0x09, 18, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.media));
    const std::size_t sectorSize = std::size_t{128} << c.sizeCode;
    const std::size_t trackBytes = static_cast<std::size_t>(c.sectors) * sectorSize;
    const Bytes raw = fixture::pattern(3 * trackBytes, 7);
    Bytes present(160, 0);
    present[0] = present[3] = present[150] = 1;
    ReaderFile file(fixture::dimOf(raw, c.media, trackBytes, present));
    D88Image& reader = file.reader;
    ASSERT_EQ(reader.container(), Container::dim);
    EXPECT_EQ(reader.containerProblem(), ContainerProblem::none);
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(reader.mediaType(), 0x20);
    EXPECT_TRUE(reader.trackPresent(0) && reader.trackPresent(3) && reader.trackPresent(150));
    EXPECT_FALSE(reader.trackPresent(1) || reader.trackPresent(2) || reader.trackPresent(151));
    const std::string n = std::to_string(c.sizeCode);
    EXPECT_EQ(idsOf(reader, 3).substr(0, 16), "1/1/1/" + n + " 1/1/2/" + n + " ");
    std::uint8_t ids[4 * 64];
    EXPECT_EQ(reader.readTrackIds(150, ids, sizeof ids), 4 * c.sectors);
    std::uint8_t sector[1024];
    ASSERT_EQ(reader.readSector(150, 75, 0, c.sectors, c.sizeCode, sector, sizeof sector),
              static_cast<int>(sectorSize));
    EXPECT_EQ(0, std::memcmp(sector,
                             raw.data() + 2 * trackBytes +
                                 (static_cast<std::size_t>(c.sectors) - 1) * sectorSize,
                             sectorSize));
  }
}

// The table's geometry, or the boot record's where a size fits two, and
// track 0 of its own on the N88-BASIC 2HD size.
TEST(Containers, HeaderlessGeometries) {
  {
    ReaderFile file(Bytes(327680, 0));
    file.reader.selectImage(0);
    EXPECT_EQ(idsOf(file.reader, 3).substr(0, 24), "1/1/1/1 1/1/2/1 1/1/3/1 ");
    EXPECT_EQ(file.reader.mediaType(), 0x00);
  }
  {
    ReaderFile file(withBoot(655360, 512, 8));
    file.reader.selectImage(0);
    EXPECT_EQ(idsOf(file.reader, 159),
              "79/1/1/2 79/1/2/2 79/1/3/2 79/1/4/2 79/1/5/2 79/1/6/2 79/1/7/2 79/1/8/2 ");
    EXPECT_EQ(file.reader.mediaType(), 0x10);
  }
  {
    ReaderFile file(Bytes(1021696, 0));
    file.reader.selectImage(0);
    EXPECT_EQ(idsOf(file.reader, 0).substr(0, 16), "0/0/1/0 0/0/2/0 ");
    EXPECT_EQ(idsOf(file.reader, 1).substr(0, 16), "0/1/1/1 0/1/2/1 ");
    EXPECT_EQ(file.reader.mediaType(), 0x20);
  }
  {
    ReaderFile file(Bytes(1025024, 0));
    file.reader.selectImage(0);
    EXPECT_EQ(idsOf(file.reader, 0).substr(0, 16), "0/0/1/1 0/0/2/1 ");
    EXPECT_EQ(idsOf(file.reader, 153).substr(0, 18), "76/1/1/1 76/1/2/1 ");
    EXPECT_EQ(file.reader.mediaType(), 0x20);
  }
  {
    ReaderFile file(Bytes(163840, 0));
    file.reader.selectImage(0);
    EXPECT_TRUE(file.reader.trackPresent(78));  // one side: cylinder C at 2 x C
    EXPECT_FALSE(file.reader.trackPresent(1));
    EXPECT_EQ(file.reader.mediaType(), 0x30);
  }
}

// A laid-out disk's sectors are found by their whole ID, as D88's are, and
// only the bytes the file holds are read.
TEST(Containers, SectorsByIdAndByWalk) {
  const Bytes raw = fixture::pattern(3 * 2 * 4 * 256, 5);
  Bytes fdi = fixture::fdiOf(raw, 3, 2, 4, 256, 64);
  fdi.resize(fdi.size() - 300);  // R 4 of track 5 holds 212 bytes, R 3 of it is whole
  ReaderFile file(fdi);
  D88Image& reader = file.reader;
  ASSERT_TRUE(reader.selectImage(0));
  EXPECT_TRUE(reader.imageDamaged());
  std::uint8_t sector[256];
  ASSERT_EQ(reader.readSector(3, 1, 1, 2, 1, sector, 256), 256);
  EXPECT_EQ(0, std::memcmp(sector, raw.data() + (3 * 4 + 1) * 256, 256));
  EXPECT_EQ(reader.readSector(3, 1, 0, 2, 1, sector, 256), 0);  // the wrong head
  EXPECT_EQ(reader.readSector(3, 1, 1, 2, 2, sector, 256), 0);  // the wrong size code
  EXPECT_EQ(reader.readSector(3, 1, 1, 5, 1, sector, 256), 0);  // no R 5
  EXPECT_EQ(reader.readSector(5, 2, 1, 4, 1, sector, 256), 0);  // none of it is there
  EXPECT_EQ(reader.readSector(5, 2, 1, 3, 1, sector, 256), 212);
  EXPECT_EQ(reader.readSector(5, 2, 1, 3, 1, sector, 100), 100);
  reader.setSectorRange(1, 4);
  std::uint8_t run[4 * 256 * 2];
  EXPECT_EQ(reader.readSectors(0, 0, 0, 1, 1, run, sizeof run), static_cast<int>(sizeof run));
  EXPECT_EQ(0, std::memcmp(run, raw.data(), sizeof run));
  D88RecordWalk walk;
  ASSERT_TRUE(reader.startRecordWalk(5, &walk));
  int records = 0;
  for (D88Record record; reader.nextRecord(&walk, &record); ++records) {
    EXPECT_EQ(record.count, 3);
    EXPECT_EQ(record.dataLength, records < 2 ? 256 : 212);
    EXPECT_EQ(record.dataOffset, 64u + (5 * 4 + static_cast<unsigned>(records)) * 256);
  }
  EXPECT_EQ(records, 3);
  EXPECT_TRUE(walk.cut);
  EXPECT_EQ(reader.trackTableEntry(5), 0u);
  EXPECT_FALSE(reader.startRecordWalk(6, &walk));
}

// A geometry given takes the file as headerless whatever its size, also a
// file with a header of its own.
TEST(Containers, GeometryGiven) {
  fixture::ScratchDir dir;
  const auto open = [&](const Bytes& bytes, const DiskGeometry& geometry, D88Image* reader) {
    fixture::writeFile(dir / "disk", bytes);
    reader->setGeometry(&geometry);
    const bool opened = reader->open((dir / "disk").c_str());
    reader->setGeometry(nullptr);
    return opened;
  };
  static D88Image reader;
  ASSERT_TRUE(open(Bytes(5 * 2 * 3 * 1024, 0), {5, 2, 3, 1024}, &reader));
  EXPECT_EQ(reader.container(), Container::raw);
  EXPECT_EQ(reader.containerProblem(), ContainerProblem::none);
  ASSERT_TRUE(reader.selectImage(0));
  EXPECT_EQ(idsOf(reader, 9), "4/1/1/3 4/1/2/3 4/1/3/3 ");
  ASSERT_TRUE(open(Bytes(5 * 2 * 3 * 1024 + 1, 0), {5, 2, 3, 1024}, &reader));
  EXPECT_EQ(reader.containerProblem(), ContainerProblem::longerThanGeometry);
  ASSERT_TRUE(open(Bytes(1000, 0), {5, 2, 3, 1024}, &reader));
  EXPECT_EQ(reader.containerProblem(), ContainerProblem::cut);
  ASSERT_TRUE(open(fixture::fdiOf(Bytes(1024, 0), 1, 1, 4, 256), {5, 2, 3, 1024}, &reader));
  EXPECT_EQ(reader.container(), Container::raw);
  EXPECT_EQ(reader.containerProblem(), ContainerProblem::cut);
  // A blank first image past the file's end is no header either.
  Bytes blank(1000, 0);
  blank[0x1E] = 0x21;
  ASSERT_TRUE(open(blank, {5, 2, 3, 1024}, &reader));
  EXPECT_EQ(reader.container(), Container::raw);
  EXPECT_EQ(reader.containerProblem(), ContainerProblem::cut);
  // Given no more, the next file is told apart by content again.
  fixture::writeFile(dir / "disk", Bytes(1000, 0));
  ASSERT_TRUE(reader.open((dir / "disk").c_str()));
  EXPECT_EQ(reader.container(), Container::none);
}

}  // namespace
