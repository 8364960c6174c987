// The JSON strings of the --json listing.
#pragma once

#include <cstdint>

/// Room for `bytes` bytes escaped, with the quotes and a NUL: at most six
/// characters a byte (\u00XX).
constexpr int jsonSize(int bytes) { return 6 * bytes + 3; }

/// Writes `text` into `out` as a JSON string, quotes included, always
/// NUL-terminated; returns its length. Quotes, backslashes and control bytes
/// are escaped. With `utf8`, `text` is taken as UTF-8 and kept; otherwise
/// each byte of 0x80 and above is written as \u00XX, so that any bytes give
/// valid JSON in ASCII. `out` needs jsonSize(strlen(text)) bytes.
/// With `forTerminal` the string is written as a terminal should show it:
/// DEL and the C1 controls of UTF-8 kept (U+0080 to U+009F) escaped as
/// \u00XX too, and its bidi controls (U+202A to U+202E, U+2066 to U+2069) as
/// \u20XX, the same JSON, so that no name can move its cursor or turn the
/// text around.
int quoteJson(const char* text, bool utf8, bool forTerminal, char* out);

/// As quoteJson for a path whose components (split at its first
/// `lastComponent` slashes; the rest is the last one) are UTF-8 where bit k
/// of `utf8Components` is set for component k, whatever `utf8`: the long
/// names of a FAT volume among stored names.
int quoteJsonPath(const char* text, bool utf8, bool forTerminal, std::uint64_t utf8Components,
                  int lastComponent, char* out);
