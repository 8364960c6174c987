/*
 * Turns a name from the command line into UTF-8 in the caller's buffer: copied whole where UTF-8
 * is already at hand, otherwise decoded character by character through the C library and encoded
 * again.
 */
#include "locale_name.h"

#include <cstring>
#include <cwchar>

#include "host/host.h"
#include "utf8_encode.h"

bool localeToUtf8(const char* text, char* out, int capacity) {
  if (kPathsInOneEncoding || userEncodingIsUtf8()) {
    const char* utf8 = kPathsInOneEncoding ? commandLineUtf8(text) : text;
    const std::size_t length = std::strlen(utf8);
    if (length + 1 > static_cast<std::size_t>(capacity)) return false;
    std::memcpy(out, utf8, length + 1);
    return true;
  }
  // The C library reads the locale's characters, whatever its encoding.
  std::mbstate_t state{};
  const char* at = text;
  const char* end = text + std::strlen(text);
  char* into = out;
  while (at < end) {
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, at, static_cast<std::size_t>(end - at), &state);
    // Zero means a NUL; the error returns, (size_t)-1 and (size_t)-2, exceed the bytes left.
    if (used == 0 || used > static_cast<std::size_t>(end - at)) return false;
    const auto code = static_cast<std::uint32_t>(wide);
    if (code >= 0x110000 || (code >= 0xD800 && code <= 0xDFFF)) return false;
    // Keeps room for a four-byte character and the NUL: capacity 5 still takes one character.
    if (into + 4 >= out + capacity) return false;
    into = appendUtf8(into, code);
    at += used;
  }
  *into = '\0';
  return true;
}
