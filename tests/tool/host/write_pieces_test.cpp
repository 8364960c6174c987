#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/host.h"

namespace {

// Pieces of every size from none to several pages, more of them than one
// gathered write takes, each of its own bytes: the file holds them in order.
TEST(WritePieces, EveryPieceInOrderAcrossGatheredWrites) {
  std::vector<std::vector<std::uint8_t>> parts;
  std::vector<Piece> pieces;
  std::vector<std::uint8_t> expected;
  for (int k = 0; k < 2600; ++k) {
    const std::size_t size = k % 7 == 0 ? 0 : static_cast<std::size_t>(k * 37 % 9000);
    parts.emplace_back(size, static_cast<std::uint8_t>(k));
  }
  for (const auto& part : parts) {
    pieces.push_back(Piece{part.data(), part.size()});
    expected.insert(expected.end(), part.begin(), part.end());
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(writePieces(fileno(file), pieces.data(), static_cast<int>(pieces.size())));
  EXPECT_TRUE(writePieces(fileno(file), pieces.data(), 0));
  std::rewind(file);
  std::vector<std::uint8_t> got(expected.size() + 1);
  EXPECT_EQ(std::fread(got.data(), 1, got.size(), file), expected.size());
  got.resize(expected.size());
  EXPECT_EQ(got, expected);
  std::fclose(file);
}

TEST(WritePieces, AFileThatCannotBeWrittenSaysSo) {
  const std::uint8_t byte = 1;
  const Piece piece{&byte, 1};
  EXPECT_FALSE(writePieces(-1, &piece, 1));
}

}  // namespace
