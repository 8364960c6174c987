// UTF-8 read one code point at a time, strictly: the names d88pack is given,
// and the paths --many writes in JSON.
#pragma once

#include <cstdint>

/// The code point at `*at` (before `end`), moving `*at` past it; false, with
/// `*at` unchanged, for a byte that starts no well-formed character (an
/// overlong form, a surrogate, a code point past U+10FFFF, a cut sequence).
inline bool nextUtf8(const char** at, const char* end, std::uint32_t* code) {
  const auto* p = reinterpret_cast<const unsigned char*>(*at);
  const auto* stop = reinterpret_cast<const unsigned char*>(end);
  if (p >= stop) return false;
  const unsigned lead = p[0];
  int extra = 0;
  std::uint32_t value = 0, least = 0;
  if (lead < 0x80) {
    value = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, value = lead & 0x07, least = 0x10000;
  } else {
    return false;
  }
  if (stop - p <= extra) return false;
  for (int k = 1; k <= extra; ++k) {
    if ((p[k] & 0xC0) != 0x80) return false;
    value = value << 6 | (p[k] & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *at += 1 + extra;
  *code = value;
  return true;
}
