// Opening, indexing and selecting images, through real files.
#include <fcntl.h>
#include <unistd.h>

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

// The image header is 0x20 bytes of fields followed by 164 track table entries of 4 bytes: 32 +
// 656 = 688, or 0x2B0.
constexpr std::size_t kHeader = 0x2B0;

// One bare header whose disk size field says `diskSize`.
Bytes header(std::uint32_t diskSize) {
  Image image;
  image.diskSize = diskSize;
  return fixture::build({image});
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

struct IndexCase {
  const char* what;
  Bytes file;
  int expectedCount;

  // GoogleTest prints a failing parameter through this overload, so a failure names the case
  // instead of dumping its bytes.
  friend void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.what; }
};

class Indexing : public testing::TestWithParam<IndexCase> {};

TEST_P(Indexing, CountsTheImagesFound) {
  ReaderFile file(GetParam().file);
  // Holding no image is not a failure to open: the empty file must open too, and then count 0
  // images.
  ASSERT_TRUE(file.opened);
  EXPECT_EQ(file.reader.imageCount(), GetParam().expectedCount);
}

std::vector<IndexCase> indexCases() {
  // Each image starts where the one before it ends, at its offset plus its disk size. A size of 0
  // therefore finds the same header again until the limit of 64, and a zeroed header after a real
  // one does the same: 1 + 63 = 64. In the wrapping case the second image starts at 688 and its
  // size is 2^32 - 688, so the 32-bit sum is 0; following it would index the first image again,
  // hence the expected 2.
  std::vector<IndexCase> cases = {
      {"empty file", {}, 0},
      {"one byte short of a header", Bytes(kHeader - 1, 0), 0},
      {"a header with disk size 0 repeats up to the limit", header(0), 64},
      {"two images", concat({header(kHeader), header(kHeader)}), 2},
      {"trailing bytes shorter than a header are ignored",
       concat({header(kHeader), Bytes(kHeader - 1, 0xAA)}), 1},
      {"trailing bytes of a header's length are a further image",
       concat({header(kHeader), Bytes(kHeader, 0)}), 64},
      {"disk size past the end of the file", header(100000), 1},
      {"disk size past 32-bit offsets: indexed, then indexing stops",
       concat({header(0x80000000u), header(kHeader)}), 1},
      {"sum that would wrap around to offset 0 stops",
       concat({header(kHeader), header(0u - static_cast<std::uint32_t>(kHeader)), header(kHeader)}),
       2},
      {"offset that reaches exactly the last 32-bit position", header(0x7FFFFFFFu), 1},
  };
  // One more than the limit, and every header has its own offset, so the limit is also met by
  // distinct images and not just by one that repeats.
  Bytes many;
  for (int k = 0; k < 65; ++k) many = concat({many, header(kHeader)});
  cases.push_back({"65 images: only 64 are indexed", many, 64});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, Indexing, testing::ValuesIn(indexCases()),
                         [](const testing::TestParamInfo<IndexCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and wants them unique, so the index is used and not the text in
                           // `what`.
                           return "case" + std::to_string(info.index);
                         });

TEST(Selection, LoadsNameMediaTypeAndTracksOfEachImage) {
  Image first;
  first.name = "EXACTLY16CHARSXY";  // no terminator in the header
  first.mediaType = 0x20;
  first.writeProtect = 0x10;
  first.tracks[3].records.push_back(fixture::record(0, 1, 2, 2, Bytes(512, 0x11)));
  Image second;
  second.name = "SHORT";
  second.mediaType = 0x00;
  second.tracks[3].records.push_back(fixture::record(0, 1, 2, 2, Bytes(512, 0x22)));
  Bytes bytes = fixture::build({first, second});
  bytes[0x10] = 'Z';  // the byte after the name field is never part of the name

  ReaderFile file(bytes);
  D88Image& reader = file.reader;
  ASSERT_EQ(reader.imageCount(), 2);
  std::uint8_t data[512];

  ASSERT_TRUE(reader.selectImage(0));
  // The name fills offsets 0x00 to 0x0F, so only its fixed length ends it; a reader that looked
  // for a terminator would run on into the Z.
  EXPECT_STREQ(reader.diskName(), "EXACTLY16CHARSXY");
  EXPECT_EQ(reader.mediaType(), 0x20);
  EXPECT_TRUE(reader.writeProtected());
  EXPECT_EQ(reader.imageOffset(), 0);
  // Both images hold one record of 512 bytes, so each is 688 + 16 + 512 = 1,216 bytes long. Half
  // the file is thus the disk size here and the offset of the second image below.
  EXPECT_EQ(reader.diskSize(), bytes.size() / 2);
  ASSERT_EQ(reader.readSector(3, 0, 1, 2, 2, data, 512), 512);
  EXPECT_EQ(data[0], 0x11);

  ASSERT_TRUE(reader.selectImage(1));
  // The second image has the shorter name, media type 0 and no write protection, so anything left
  // over from the first would show in these checks.
  EXPECT_STREQ(reader.diskName(), "SHORT");
  EXPECT_EQ(reader.mediaType(), 0);
  EXPECT_FALSE(reader.writeProtected());
  EXPECT_EQ(reader.imageOffset(), static_cast<std::int32_t>(bytes.size() / 2));
  // The same track and ID as in the first image: only the data byte tells which image answered.
  ASSERT_EQ(reader.readSector(3, 0, 1, 2, 2, data, 512), 512);
  EXPECT_EQ(data[0], 0x22);
}

TEST(Selection, FailedSelectionClearsTheCurrentImage) {
  Image image;
  image.name = "DISK";
  image.mediaType = 0x10;
  image.writeProtect = 0x10;
  image.tracks[0].records.push_back(fixture::record(0, 0, 1, 2, Bytes(512, 0x33)));
  ReaderFile file(fixture::build({image}));
  D88Image& reader = file.reader;
  std::uint8_t data[512];
  std::uint8_t ids[8];

  // With one image, 1 is the first index past the end, -1 lies below the range and 64 is past any
  // index the limit allows. Each round selects image 0 again first, so there is always something
  // to clear.
  for (int bad : {1, -1, 64}) {
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_FALSE(reader.selectImage(bad)) << bad;
    // The value for no image has to be -1, since 0 is a media type an image can have.
    EXPECT_EQ(reader.mediaType(), -1);
    EXPECT_FALSE(reader.writeProtected());
    EXPECT_EQ(reader.imageOffset(), -1);
    EXPECT_EQ(reader.diskSize(), 0u);
    EXPECT_STREQ(reader.diskName(), "");
    // Image 0 does hold this sector, so a result of 0 comes from the lost selection and not from
    // an unknown ID.
    EXPECT_EQ(reader.readSector(0, 0, 0, 1, 2, data, 512), 0);
    EXPECT_EQ(reader.readSectors(0, 0, 0, 1, 2, data, 512), 0);
    EXPECT_EQ(reader.readTrackIds(0, ids, 8), 0);
  }
}

TEST(Reader, StartsClosedAndCanBeClosedAgain) {
  D88Image reader;
  std::uint8_t data[16];
  EXPECT_EQ(reader.imageCount(), 0);
  EXPECT_EQ(reader.mediaType(), -1);
  EXPECT_STREQ(reader.diskName(), "");
  EXPECT_FALSE(reader.selectImage(0));
  EXPECT_EQ(reader.readSector(0, 0, 0, 1, 2, data, 16), 0);
  EXPECT_EQ(reader.readTrackIds(0, data, 16), 0);

  Image image;
  image.mediaType = 7;
  image.tracks[0].records.push_back(fixture::record(0, 0, 1, 2, fixture::Bytes(16, 0xAA)));
  fixture::ScratchDir dir;
  fixture::writeFile(dir / "a.d88", fixture::build({image, image}));
  ASSERT_TRUE(reader.open((dir / "a.d88").c_str()));
  EXPECT_EQ(reader.imageCount(), 2);
  ASSERT_TRUE(reader.selectImage(1));
  EXPECT_EQ(reader.mediaType(), 7);
  // The record stores 16 bytes although its N is 2, the code used elsewhere for 512: the stored
  // length counts.
  EXPECT_EQ(reader.readSector(0, 0, 0, 1, 2, data, 16), 16);

  // Closed, nothing read before is served again.
  EXPECT_TRUE(reader.open(nullptr));
  EXPECT_EQ(reader.imageCount(), 0);
  EXPECT_EQ(reader.mediaType(), -1);
  // The same read gave 16 bytes a moment ago, so a remembered record or cached data would show
  // here.
  EXPECT_EQ(reader.readSector(0, 0, 0, 1, 2, data, 16), 0);
  EXPECT_FALSE(reader.selectImage(0));
  EXPECT_TRUE(reader.open(nullptr));  // closing a closed reader is harmless
}

TEST(Reader, RefusesWhatIsNotASeekableFile) {
  fixture::ScratchDir dir;
  D88Image reader;
  EXPECT_FALSE(reader.open((dir / "missing.d88").c_str()));
  EXPECT_FALSE(reader.open(dir.path().c_str()));  // a folder

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The pipe has bytes waiting and its write end stays open, so the refusal is not due to an empty
  // stream. Twelve bytes fit in the pipe's buffer, so the write does not block.
  ASSERT_EQ(write(ends[1], "not an image", 12), 12);
  const std::string pipePath = "/dev/fd/" + std::to_string(ends[0]);
  EXPECT_FALSE(reader.open(pipePath.c_str()));
  // The reader was given only a path, so both descriptors are still the test's to close.
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(reader.imageCount(), 0);
  EXPECT_FALSE(reader.selectImage(0));
}

// A stream handed over instead of a path: a temporary file filled through its
// descriptor reads like the same bytes in a file; a pipe is refused and closed.
TEST(Reader, AdoptsAnOpenStream) {
  Image image;
  image.name = "ADOPTED";
  image.tracks[0].records.push_back(fixture::record(0, 0, 1, 2, Bytes(512, 0x5A)));
  const Bytes bytes = fixture::build({image, image});
  std::FILE* temp = std::tmpfile();
  ASSERT_NE(temp, nullptr);
  // Writing through the descriptor leaves the file position at the end, so the reader has to seek
  // before it can find the first header.
  ASSERT_EQ(write(fileno(temp), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));

  static D88Image reader;
  ASSERT_TRUE(reader.adopt(temp));
  EXPECT_EQ(reader.imageCount(), 2);
  ASSERT_TRUE(reader.selectImage(1));
  EXPECT_STREQ(reader.diskName(), "ADOPTED");
  std::uint8_t data[512];
  EXPECT_EQ(reader.readSector(0, 0, 0, 1, 2, data, 512), 512);
  EXPECT_EQ(data[511], 0x5A);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // With no writer left, a read from the pipe meets the end at once instead of waiting.
  close(ends[1]);
  EXPECT_FALSE(reader.adopt(fdopen(ends[0], "rb")));
  // The two images adopted before are gone as well: a refused stream leaves the reader closed, not
  // on its old file.
  EXPECT_EQ(reader.imageCount(), 0);
  EXPECT_FALSE(reader.selectImage(0));
  // Unlike open(nullptr), which closes the reader and succeeds, a null stream is a failure.
  // tmpfile and fdopen return null when they fail, so that shows up here.
  EXPECT_FALSE(reader.adopt(nullptr));
}

// Bytes in memory read as the same bytes in a file do: the images, every
// record a walk meets and its bytes, a run long enough to pass the cache,
// and a file cut short or of another container.
TEST(Reader, ReadsBytesInMemoryAsTheSameFile) {
  Image image;
  image.name = "IN MEMORY";
  for (int track = 0; track < 20; ++track) {
    for (std::uint8_t r = 1; r <= 9; ++r) {
      image.tracks[track].records.push_back(fixture::record(
          static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2), r, 2,
          fixture::pattern(512, static_cast<std::uint32_t>(track * 16 + r))));
    }
  }
  // Tracks 20 to 89 stay absent, so the walks below also compare how both readers refuse a track.
  image.tracks[90].records.push_back(fixture::record(45, 0, 1, 3, fixture::pattern(1024, 7)));
  const Bytes twoDisks = fixture::build({image, image});
  // The last record of the second disk is the one of track 90; without the final 700 bytes, 324 of
  // its 1,024 are left.
  const Bytes cut(twoDisks.begin(), twoDisks.end() - 700);
  const Bytes headerless = fixture::pattern(80 * 2 * 9 * 512, 3);
  for (const Bytes* bytes : {&twoDisks, &cut, &headerless}) {
    ReaderFile file(*bytes);
    ASSERT_TRUE(file.opened);
    // One object serves all three inputs, so each round after the first starts on a reader that
    // has been used and closed.
    static D88Image memory;
    // The vectors are declared outside the loop, so the bytes outlive every read made from them.
    ASSERT_TRUE(memory.adoptBytes(bytes->data(), bytes->size()));
    ASSERT_EQ(memory.container(), file.reader.container());
    ASSERT_EQ(memory.imageCount(), file.reader.imageCount());
    for (int index = 0; index < memory.imageCount(); ++index) {
      ASSERT_EQ(memory.selectImage(index), file.reader.selectImage(index));
      EXPECT_STREQ(memory.diskName(), file.reader.diskName());
      for (int track = 0; track < 164; ++track) {
        D88RecordWalk fromMemory, fromFile;
        ASSERT_EQ(memory.startRecordWalk(track, &fromMemory),
                  file.reader.startRecordWalk(track, &fromFile));
        // Both walks advance in step and must end at the same record; the loop is left only after
        // that has been checked.
        for (D88Record a, b;;) {
          const bool more = memory.nextRecord(&fromMemory, &a);
          ASSERT_EQ(more, file.reader.nextRecord(&fromFile, &b));
          if (!more) break;
          const auto fields = [](const D88Record& e) {
            return std::vector<std::uint32_t>{e.c,          e.h,         e.r,       e.n,
                                              e.count,      e.density,   e.deleted, e.status,
                                              e.dataLength, e.dataOffset};
          };
          ASSERT_EQ(fields(a), fields(b)) << "track " << track;
          // Sized for the longest record built above, the 1,024 bytes on track 90; a longer one
          // there needs larger buffers.
          std::uint8_t x[1024], y[1024];
          const std::int32_t got = memory.readImageBytes(a.dataOffset, x, a.dataLength);
          ASSERT_EQ(got, file.reader.readImageBytes(b.dataOffset, y, b.dataLength));
          // A torn record gives fewer bytes than its length says, and only those that were read
          // can be compared.
          EXPECT_EQ(std::memcmp(x, y, static_cast<std::size_t>(got)), 0);
        }
      }
      // A run past the cache's reach, to the disk's end and beyond.
      std::vector<std::uint8_t> x(bytes->size() + 100), y(bytes->size() + 100);
      // The buffers are 100 bytes longer than the whole file, so the data runs out before the room
      // does.
      const auto room = static_cast<std::int32_t>(x.size());
      const std::int32_t got = memory.readImageBytes(16, x.data(), room);
      ASSERT_EQ(got, file.reader.readImageBytes(16, y.data(), room));
      // Even the second disk of the cut file passes this: 96,768 - 700 - 16 = 96,052 bytes,
      // against 65,536.
      EXPECT_GT(got, 64 * 1024);
      EXPECT_EQ(std::memcmp(x.data(), y.data(), static_cast<std::size_t>(got)), 0);
    }
    // Opening a file lets the bytes go.
    ASSERT_TRUE(memory.open(file.path.c_str()));
    EXPECT_EQ(memory.imageCount(), file.reader.imageCount());
    // The static reader outlives this round's file, so it is closed here.
    memory.open(nullptr);
  }
}

}  // namespace
