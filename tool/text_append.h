// Text appended to a line being built by hand: the listings and --text write
// one line per file, sector or program line, where printf's parsing of the
// format would cost more than the line itself.
#pragma once

#include <cstdint>

// Each writes at `at`, which has room, and returns the end of what it wrote;
// none writes a NUL. Inline, for they run once a field in the hot lines.

/// `text` without its NUL.
inline char* appendText(char* at, const char* text) {
  while (*text != '\0') *at++ = *text++;
  return at;
}

/// `value` in `base` (2 to 16), upper-case digits, after `prefix`: &H1F, &O17.
inline char* appendUnsigned(char* at, std::uint32_t value, std::uint32_t base, const char* prefix) {
  at = appendText(at, prefix);
  char reversed[32];
  int count = 0;
  do {
    reversed[count++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  while (count > 0) *at++ = reversed[--count];
  return at;
}

/// `value` in decimal, as %u.
inline char* appendDecimal(char* at, std::uint32_t value) {
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *at++ = reversed[--count];
  return at;
}

/// `value` in decimal, a minus before it when negative, as %d.
inline char* appendSigned(char* at, std::int32_t value) {
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    *at++ = '-';
    magnitude = 0U - magnitude;
  }
  return appendDecimal(at, magnitude);
}

/// `value` in lower-case hexadecimal, at least `digits` (up to 8) of them, as %0*x.
inline char* appendHex(char* at, std::uint32_t value, int digits) {
  char reversed[8];
  int count = 0;
  do {
    reversed[count++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (count < digits) reversed[count++] = '0';
  while (count > 0) *at++ = reversed[--count];
  return at;
}
