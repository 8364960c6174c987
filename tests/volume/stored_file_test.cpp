/*
 * Checks that two ways of cutting a stored file into sectors agree byte for byte. One asks
 * nextStored for a pointer to each sector, which may point into the body itself, and the other has
 * copyStored write each sector into a buffer. Both run from a fresh cursor over the same table of
 * files, and the count of sectors served in place is checked too.
 */
#include "stored_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The sectors of `file`, `size` bytes each, as nextStored gives them, and
// how many of them were the body's bytes in place.
Bytes sectorsOf(const writing::StoredFile& file, std::uint32_t size, int sectors, int* inPlace) {
  Bytes out;
  writing::StoredCursor cursor{};
  *inPlace = 0;
  for (int k = 0; k < sectors; ++k) {
    // The 0xEE filler differs from the zeros copiedOf starts with, so a byte that neither call
    // writes shows up as a mismatch.
    Bytes room(size, 0xEE);
    const std::uint8_t* got = writing::nextStored(file, &cursor, room.data(), size);
    if (got != room.data()) {
      ++*inPlace;
      // A pointer other than the room must have a whole sector of body behind it, since the insert
      // below reads `size` bytes from it.
      EXPECT_TRUE(got >= file.body && got + size <= file.body + file.bodySize);
    }
    out.insert(out.end(), got, got + size);
  }
  return out;
}

Bytes copiedOf(const writing::StoredFile& file, std::uint32_t size, int sectors) {
  Bytes out(size * static_cast<std::uint32_t>(sectors));
  writing::StoredCursor cursor{};
  for (int k = 0; k < sectors; ++k) writing::copyStored(file, &cursor, out.data() + k * size, size);
  return out;
}

TEST(StoredFile, SectorsInPlaceAreTheBytesACopyGives) {
  const Bytes text = {'A', '\n', 'B', 'C', '\n', 'D', 'E', 'F', 'G', 'H'};
  writing::StoredFile framed = writing::storedAsIs(text.data(), 10);
  // Two head bytes, ten of body and one of tail make 13. In sectors of 4, the first mixes head and
  // body and the last holds the tail, so just body bytes 2 to 5 and 6 to 9 can be in place.
  framed.head[0] = 0x00;
  framed.head[1] = 0x01;
  framed.headLength = 2;
  framed.tail[0] = 0xFF;
  framed.tailLength = 1;
  const struct {
    const char* what;
    writing::StoredFile file;
    std::uint32_t size;
    int sectors, inPlace;
  } cases[] = {
      {"as it is, whole sectors", writing::storedAsIs(text.data(), 10), 5, 2, 2},
      {"as it is, a part at the end", writing::storedAsIs(text.data(), 10), 4, 3, 2},
      {"as it is, sectors past its end", writing::storedAsIs(text.data(), 10), 5, 4, 2},
      {"nothing", writing::storedAsIs(text.data(), 0), 4, 1, 0},
      {"with line ends made", writing::storedAsText(text.data(), 10, false), 4, 4, 0},
      {"with an end mark", writing::storedAsText(text.data(), 10, true), 4, 4, 0},
      {"after a head, before a tail", framed, 4, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int inPlace = 0;
    EXPECT_EQ(sectorsOf(c.file, c.size, c.sectors, &inPlace), copiedOf(c.file, c.size, c.sectors));
    EXPECT_EQ(inPlace, c.inPlace);
  }
}

}  // namespace
