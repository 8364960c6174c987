#include "utf8_columns.h"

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
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE20, 0xFE2F},
};

template <std::size_t N>
bool within(const Range (&ranges)[N], std::uint32_t c) {
  for (const Range& range : ranges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

}  // namespace

Utf8Character utf8CharacterAt(const char* p) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  const std::uint32_t lead = bytes[0];
  if (lead < 0x80) return {lead, 1};
  const int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  std::uint32_t value = lead & (0x7Fu >> length);
  for (int k = 1; k < length; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return {0x80000000u | lead, 1};
    value = value << 6 | (bytes[k] & 0x3Fu);
  }
  if (length == 0) return {0x80000000u | lead, 1};
  return {value, length};
}

int utf8Columns(const char* text) {
  int columns = 0;
  // A byte that starts no sequence is outside every range: one column.
  for (const char* p = text; *p != '\0';) {
    const Utf8Character c = utf8CharacterAt(p);
    columns += within(kWide, c.value) ? 2 : within(kCombining, c.value) ? 0 : 1;
    p += c.length;
  }
  return columns;
}
