// A member copied into the reader: at most its limit, and a member of
// exactly that many bytes is whole, one byte more is cut.
#include "image_input.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "d88_image.h"

namespace {

// `left` bytes of 0xE5 given in pieces of at most `piece`, then an end or, with `fails`, an error.
struct Source {
  std::size_t left;
  std::size_t piece;
  bool fails;
};

long readSource(void* data, void* buffer, std::size_t size) {
  Source* source = static_cast<Source*>(data);
  if (source->left == 0) {
    if (!source->fails) return 0;
    errno = 0;  // the source gives no reason
    return -1;
  }
  std::size_t got = size < source->piece ? size : source->piece;
  if (got > source->left) got = source->left;
  std::memset(buffer, 0xE5, got);
  source->left -= got;
  return static_cast<long>(got);
}

TEST(CopiedInput, ReadsUpToItsLimit) {
  const struct {
    std::size_t bytes, piece, limit;
    bool fails;
    bool opened, cut;
    std::uint64_t size;
  } cases[] = {
      {0, 100, 1000, false, true, false, 0},
      {999, 100, 1000, false, true, false, 999},
      {1000, 100, 1000, false, true, false, 1000},  // exactly the limit: whole
      {1000, 1000, 1000, false, true, false, 1000},
      {1001, 100, 1000, false, true, true, 1000},  // one byte more: cut
      {1001, 1, 1000, false, true, true, 1000},
      {200000, 65536, 1000, false, true, true, 1000},
      {500, 100, 1000, true, false, false, 500},  // an error: nothing opened, no reason
  };
  static D88Image reader;  // too large for the stack
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes in pieces of " + std::to_string(c.piece));
    Source source{c.bytes, c.piece, c.fails};
    const ImageInput input = openCopiedInput(reader, readSource, &source, c.limit);
    EXPECT_EQ(input.opened, c.opened);
    EXPECT_EQ(input.cut, c.cut);
    EXPECT_EQ(input.size, c.size);
    EXPECT_EQ(input.error, 0);
    EXPECT_FALSE(input.identity.known);
  }
}

}  // namespace
