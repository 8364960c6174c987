#include "shift_jis.h"

#include <cstdint>
#include <cstring>

#include "cp932_table.h"
#include "utf8_encode.h"

namespace {

constexpr std::uint32_t kHalfWidthFirst = 0xA1;  // JIS X 0201 katakana, U+FF61 on
constexpr std::uint32_t kHalfWidthLast = 0xDF;
constexpr std::uint32_t kHalfWidthBase = 0xFF61;

// The row of lead byte `lead` in the table, or -1 when it leads no character.
int leadRow(std::uint32_t lead) {
  if (lead >= 0x81 && lead <= 0x9F) return static_cast<int>(lead - 0x81);
  if (lead >= 0xE0 && lead <= 0xFC) return static_cast<int>(lead - 0xE0 + 31);
  return -1;
}

// The code point of the pair at `p`, or 0 when it is no character.
std::uint32_t doubleByte(const unsigned char* p) {
  const int row = leadRow(p[0]);
  const int column = p[1] - kCp932FirstTrail;
  if (row < 0 || column < 0 || column >= kCp932TrailCount) return 0;
  return kCp932DoubleByte[row][column];
}

int putEscaped(std::uint32_t byte, char* out) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out[0] = '%';
  out[1] = kHex[byte >> 4];
  out[2] = kHex[byte & 0xF];
  return 3;
}

// Decodes as code page 932, or with `singleBytes` as its single-byte part
// alone (printable ASCII and half-width katakana), each byte by itself.
DecodedName decode(const char* name, char* out, int capacity, bool singleBytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(name);
  DecodedName decoded{0, 0};
  while (*p != 0) {
    char piece[4];
    int length = 0, columns = 0, consumed = 1;
    const std::uint32_t byte = *p;
    const bool ascii = singleBytes ? byte >= 0x20 && byte <= 0x7E : byte < 0x80;
    if (ascii && byte != '%') {
      length = static_cast<int>(appendUtf8(piece, byte) - piece);
      columns = 1;
    } else if (byte >= kHalfWidthFirst && byte <= kHalfWidthLast) {
      length = static_cast<int>(appendUtf8(piece, kHalfWidthBase + byte - kHalfWidthFirst) - piece);
      columns = 1;
    } else if (const std::uint32_t value = !singleBytes && leadRow(byte) >= 0 ? doubleByte(p) : 0;
               value != 0) {
      length = static_cast<int>(appendUtf8(piece, value) - piece);
      columns = 2;
      consumed = 2;
    } else {
      length = putEscaped(byte, piece);  // never dropped, never guessed at
      columns = 3;
    }
    if (decoded.length + length >= capacity) break;
    for (int k = 0; k < length; ++k) out[decoded.length + k] = piece[k];
    decoded.length += length;
    decoded.columns += columns;
    p += consumed;
  }
  if (capacity > 0) out[decoded.length] = '\0';
  return decoded;
}

}  // namespace

DecodedName decodeShiftJis(const char* name, char* out, int capacity) {
  return decode(name, out, capacity, false);
}

DecodedName decodeJisX0201(const char* name, char* out, int capacity) {
  return decode(name, out, capacity, true);
}

const char* shownName(const char* stored, bool utf8, NameCharset charset, char* out, int capacity,
                      int* columns) {
  if (!utf8) {
    *columns = static_cast<int>(std::strlen(stored));
    return stored;
  }
  *columns = (charset == NameCharset::jisX0201 ? decodeJisX0201(stored, out, capacity)
                                               : decodeShiftJis(stored, out, capacity))
                 .columns;
  return out;
}
