#include "utf8_columns.h"

#include <cstdint>

namespace {

struct Range {
  std::uint32_t first, last;
};

// The wide ranges of East Asian text.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};
// The combining marks most names meet: they join the character before them.
constexpr Range kCombining[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF},
    {0x3099, 0x309A}, {0xFE20, 0xFE2F},
};

template <std::size_t N>
bool within(const Range (&ranges)[N], std::uint32_t c) {
  for (const Range& range : ranges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

}  // namespace

int utf8Columns(const char* text) {
  int columns = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
    const std::uint32_t lead = *p;
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    std::uint32_t c = lead & (0x7Fu >> (length == 1 ? 0 : length));
    bool whole = length > 0;
    for (int k = 1; whole && k < length; ++k) {
      whole = (p[k] & 0xC0) == 0x80;
      c = c << 6 | (p[k] & 0x3Fu);
    }
    if (!whole) {
      ++columns;  // a byte of its own
      ++p;
      continue;
    }
    columns += within(kWide, c) ? 2 : within(kCombining, c) ? 0 : 1;
    p += length;
  }
  return columns;
}
