// The archives and compressed files named by their signature, and the near
// misses that are none.
#include <string>

#include <gtest/gtest.h>

#include "signature.h"

namespace {

// Each row is asked twice: once over the full probe length, then, for the matched kinds other than
// tar, over a length one byte short of the signature's end.
TEST(Signatures, NameEachArchiveAndNothingElse) {
  const struct {
    // A literal converted without a length stops at its first zero byte, so heads that contain
    // one, such as the xz, cab and first tar rows, must give their length.
    std::string head;
    int offset;  // where `head` is put in a block of zeros
    Archive archive;
  } cases[] = {
      {std::string("PK\x03\x04", 4), 0, Archive::zip},
      {std::string("PK\x05\x06", 4), 0, Archive::zip},
      {std::string("PK\x07\x08", 4), 0, Archive::zip},
      {std::string("PK\x03\x05", 4), 0, Archive::none},
      {std::string("PK\x03\x04", 4), 1, Archive::none},
      {"\x1F\x8B\x08", 0, Archive::gzip},
      {"\x1F\x8B\x07", 0, Archive::none},
      {"BZh9", 0, Archive::bzip2},
      {"BZh1", 0, Archive::bzip2},
      {"BZh0", 0, Archive::none},
      {std::string("\xFD"
                   "7zXZ\0",
                   6),
       0, Archive::xz},
      {"\xFD"
       "7zXY",
       0, Archive::none},
      {"\x28\xB5\x2F\xFD", 0, Archive::zstd},
      {"7z\xBC\xAF\x27\x1C", 0, Archive::sevenZip},
      {"7z\xBC\xAF\x27\x1D", 0, Archive::none},
      {"Rar!\x1A\x07", 0, Archive::rar},
      {"Rar!\x1A\x08", 0, Archive::none},
      {std::string("MSCF\0\0\0\0", 8), 0, Archive::cab},
      {"MSCF\x01", 0, Archive::none},
      {"\x20\x55-lh5-", 0, Archive::lzh},
      {"\x20\x55-lz4-", 0, Archive::lzh},
      {"\x20\x55-lhd-", 0, Archive::lzh},
      {"\x20\x55-lh5+", 0, Archive::none},
      {"\x20\x55-la5-", 0, Archive::none},
      {std::string("ustar\0"
                   "00",
                   8),
       257, Archive::tar},
      {"ustar  ", 257, Archive::tar},
      {"ustar", 256, Archive::none},
      {"%PDF-1.4", 0, Archive::none},
      {"\x7F"
       "ELF",
       0, Archive::none},
      {"MZ", 0, Archive::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + ": " + c.head);
    std::uint8_t block[signature::kBytes + 16] =
        {};  // room for the whole of tar's magic and version
    // The furthest byte written is tar's, at 257 + 8 - 1 = 264. A new row must keep its offset
    // plus head size within the block, since nothing here checks it.
    for (std::size_t k = 0; k < c.head.size(); ++k)
      block[static_cast<std::size_t>(c.offset) + k] = static_cast<std::uint8_t>(c.head[k]);
    EXPECT_EQ(signature::archiveOf(block, signature::kBytes), c.archive);
    // A file that ends within the signature carries none.
    const auto end =
        static_cast<std::int32_t>(static_cast<std::size_t>(c.offset) + c.head.size()) - 1;
    // Only the length shrinks; the block still holds the whole signature, so archiveOf passes only
    // by honouring the length. The gzip head of 3 bytes is offered as 2. A head must therefore end
    // exactly where its signature does: with a trailing extra byte, the cut would still leave a
    // full match.
    if (c.archive != Archive::none && c.archive != Archive::tar) {
      EXPECT_EQ(signature::archiveOf(block, end), Archive::none);
    }
  }
}

}  // namespace
