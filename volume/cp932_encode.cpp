#include "cp932_encode.h"

#include "cp932_table.h"

int cp932Bytes(std::uint32_t code, std::uint8_t* out) {
  if (code < 0x80) {
    out[0] = static_cast<std::uint8_t>(code);
    return 1;
  }
  if (code >= 0xFF61 && code <= 0xFF9F) {  // half-width katakana: 0xA1 to 0xDF
    out[0] = static_cast<std::uint8_t>(code - 0xFF61 + 0xA1);
    return 1;
  }
  if (code == 0 || code > 0xFFFF) return 0;
  // Names are short: a search of the table for each character is enough.
  for (int row = 0; row < kCp932LeadCount; ++row) {
    for (int column = 0; column < kCp932TrailCount; ++column) {
      if (kCp932DoubleByte[row][column] != code) continue;
      out[0] = static_cast<std::uint8_t>(row < 31 ? 0x81 + row : 0xE0 + row - 31);
      out[1] = static_cast<std::uint8_t>(kCp932FirstTrail + column);
      return 2;
    }
  }
  return 0;
}
