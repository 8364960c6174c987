// Logical sectors: where each lies on the image, and runs of them read
// across tracks, a missing or short sector as zeros.
#include "logical_sectors.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "reader_file.h"

namespace {

// Three maps tell the image's track index apart from C. With two sides the index is 2 × C + H; a
// one-sided disk lies either on the even indexes, 2 × C, or at C itself.
TEST(LogicalSectors, PlacesEachSectorOnItsTrack) {
  const LogicalSectors twoSides{9, 2, false, 2, kUnboundedSectors};
  const LogicalSectors oneSideAt2C{16, 1, false, 1, kUnboundedSectors};
  const LogicalSectors oneSideAtC{16, 1, true, 1, kUnboundedSectors};
  // Places read track, C, H, R. Sector 719 at nine a track is track 79, remainder 8: C 39, H 1, R
  // 9. Sector 16 × 39 + 3 is at index 78 on one map and 39 on the other, with the same C 39 and R
  // 4.
  const struct {
    const LogicalSectors* map;
    std::int32_t sector;
    SectorPlace place;
  } cases[] = {
      {&twoSides, 0, {0, 0, 0, 1}},     {&twoSides, 8, {0, 0, 0, 9}},
      {&twoSides, 9, {1, 0, 1, 1}},     {&twoSides, 18, {2, 1, 0, 1}},
      {&twoSides, 719, {79, 39, 1, 9}}, {&oneSideAt2C, 15, {0, 0, 0, 16}},
      {&oneSideAt2C, 16, {2, 1, 0, 1}}, {&oneSideAt2C, 16 * 39 + 3, {78, 39, 0, 4}},
      {&oneSideAtC, 16, {1, 1, 0, 1}},  {&oneSideAtC, 16 * 39 + 3, {39, 39, 0, 4}},
  };
  for (const auto& c : cases) {
    const SectorPlace got = placeSector(*c.map, c.sector);
    EXPECT_EQ(got.track, c.place.track) << c.sector;
    EXPECT_EQ(got.c, c.place.c) << c.sector;
    EXPECT_EQ(got.h, c.place.h) << c.sector;
    EXPECT_EQ(got.r, c.place.r) << c.sector;
  }
}

// Two sides of four 256-byte sectors on cylinder 0; on side 1, R 2 is short
// (100 bytes) and R 3 missing.
fixture::Bytes twoTracks() {
  fixture::Image image;
  for (int h = 0; h < 2; ++h) {
    for (int r = 1; r <= 4; ++r) {
      if (h == 1 && r == 3) continue;
      const std::size_t size = h == 1 && r == 2 ? 100 : 256;
      // The pattern's seed, 4 × h + r, is the logical sector plus one; the test below rebuilds the
      // expected bytes from that, so the two must change together.
      image.tracks[h].records.push_back(
          fixture::record(0, static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(r), 1,
                          fixture::pattern(size, static_cast<std::uint32_t>(4 * h + r))));
    }
  }
  return fixture::build({image});
}

TEST(LogicalSectors, ReadsRunsAcrossTracksWithZerosWhereASectorFails) {
  fixture::ReaderFile file(twoTracks());
  ASSERT_TRUE(file.opened);
  ASSERT_TRUE(file.reader.selectImage(0));
  const LogicalSectors map{4, 2, false, 1, 8};
  // Starts as zeros, so the missing sector 6 and the last 156 bytes of the short sector 5 are
  // already as the reader should give them.
  std::vector<std::uint8_t> expected(8 * 256, 0);
  for (int ls = 0; ls < 8; ++ls) {
    if (ls == 6) continue;  // missing: zeros
    const std::size_t size = ls == 5 ? 100 : 256;
    const fixture::Bytes bytes = fixture::pattern(size, static_cast<std::uint32_t>(ls + 1));
    std::memcpy(expected.data() + 256 * ls, bytes.data(), size);
  }
  // Filled with 0xAA, so zeros found later must have been written by the read, not left over.
  std::vector<std::uint8_t> got(10 * 256, 0xAA);
  // Sectors 0 to 4 cross from side 0 to side 1 and are whole, so the result is true.
  EXPECT_TRUE(readLogicalSectors(file.reader, map, 0, 5, got.data()));
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 5 * 256),
            std::vector<std::uint8_t>(expected.begin(), expected.begin() + 5 * 256));
  std::fill(got.begin(), got.end(), 0xAA);
  // Sectors 5 and 6 fail within the run, yet those after them must still be read: the result is
  // false but the data goes on to sector 7.
  EXPECT_FALSE(readLogicalSectors(file.reader, map, 2, 6, got.data()));
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 6 * 256),
            std::vector<std::uint8_t>(expected.begin() + 2 * 256, expected.end()));
  // Past the map's last sector: zeros, and not whole.
  std::fill(got.begin(), got.end(), 0xAA);
  // The map ends at eight sectors: 7 is real, 8 and 9 lie past it.
  EXPECT_FALSE(readLogicalSectors(file.reader, map, 7, 3, got.data()));
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 256, got.begin() + 3 * 256),
            std::vector<std::uint8_t>(2 * 256, 0));
  std::uint8_t one[256];
  // The single read returns how many bytes the image held: 100 for the short sector, 0 for one
  // missing or past the end.
  EXPECT_EQ(readLogicalSector(file.reader, map, 5, one), 100);
  EXPECT_EQ(readLogicalSector(file.reader, map, 6, one), 0);
  EXPECT_EQ(readLogicalSector(file.reader, map, 8, one), 0);
  EXPECT_EQ(readLogicalSector(file.reader, map, 4, one), 256);
}

}  // namespace
