// Names in Shift-JIS (code page 932) turned into UTF-8 that people can read.
#pragma once

#include "volume_entry.h"

/// Room for a decoded disk or entry name: each byte of the name becomes at
/// most three (a half-width katakana, or %XX).
constexpr int decodedSize(int bytes) { return 3 * bytes + 1; }

/// How a decoded name came out.
struct DecodedName {
  int length;   ///< bytes written, the NUL excluded
  int columns;  ///< display columns: 2 for a character of two Shift-JIS bytes,
                ///< 1 for one of a single byte, 3 for each %XX
};

/// Decodes the NUL-terminated Shift-JIS `name` into UTF-8 in `out`, always
/// NUL-terminated; a character that does not fit in `capacity` ends it.
/// ASCII stays as it is, half-width katakana (0xA1 to 0xDF) and the double-byte
/// characters of code page 932 (JIS X 0208, NEC and IBM extensions) become
/// their UTF-8 sequences. Every other byte, and '%' itself, becomes %XX in
/// upper-case hexadecimal, so that different names never decode alike (but
/// for the few characters that code page 932 itself encodes twice).
DecodedName decodeShiftJis(const char* name, char* out, int capacity);

/// Decodes `name` as the 8-bit machines' own character set (JIS X 0201), each
/// byte by itself: 0x20 to 0x7E as ASCII, 0xA1 to 0xDF as half-width katakana,
/// every other byte, and '%' itself, as %XX. Otherwise as decodeShiftJis.
DecodedName decodeJisX0201(const char* name, char* out, int capacity);

/// The name `stored` as a run shows and uses it: with `utf8` decoded in
/// `charset` into `out` (decodedSize bytes of room for it), else `stored`
/// itself. Sets `*columns` to its display columns.
const char* shownName(const char* stored, bool utf8, NameCharset charset, char* out, int capacity,
                      int* columns);
