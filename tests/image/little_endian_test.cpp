/*
 * Checks the 16-bit and 32-bit decoders on fixed byte arrays, moving the start pointer so that
 * fields overlap and begin at odd offsets too.
 */
#include "little_endian.h"

#include <gtest/gtest.h>

namespace {

TEST(LittleEndian, DecodesLowByteFirst) {
  const std::uint8_t bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x00, 0x80};
  EXPECT_EQ(d88::read16le(bytes), 0x1234u);
  EXPECT_EQ(d88::read16le(bytes + 2), 0xFFFEu);
  EXPECT_EQ(d88::read16le(bytes + 4), 0x8000u);
  // The fourth byte, 0xFF, fills the top eight bits.
  EXPECT_EQ(d88::read32le(bytes), 0xFFFE1234u);
  EXPECT_EQ(d88::read32le(bytes + 2), 0x8000FFFEu);
}

TEST(LittleEndian, DecodesTheBigEndianOnesHighByteFirst) {
  const std::uint8_t bytes[] = {0x12, 0x34, 0xFF, 0x00, 0x80};
  EXPECT_EQ(d88::read16be(bytes), 0x1234u);
  EXPECT_EQ(d88::read16be(bytes + 2), 0xFF00u);
  EXPECT_EQ(d88::read16be(bytes + 3), 0x0080u);
}

}  // namespace
