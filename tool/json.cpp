/*
 * Writes a quoted JSON string in one pass over the text. The plain form hands over to the path
 * form with no component marked, so one loop makes every escape decision.
 */
#include "json.h"

int quoteJson(const char* text, bool utf8, bool forTerminal, char* out) {
  return quoteJsonPath(text, utf8, forTerminal, 0, 0, out);
}

int quoteJsonPath(const char* text, bool utf8, bool forTerminal, std::uint64_t utf8Components,
                  int lastComponent, char* out) {
  constexpr char kHex[] = "0123456789abcdef";
  int length = 0;
  int component = 0;
  // Bit 0 speaks for the first component, before any slash has been met.
  bool keep = utf8 || (utf8Components & 1) != 0;
  out[length++] = '"';
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    const unsigned char byte = *p;
    if (byte == '"' || byte == '\\') {
      out[length++] = '\\';
      out[length++] = static_cast<char>(byte);
    } else if (byte < 0x20 || (byte >= 0x80 && !keep) || (forTerminal && byte == 0x7F)) {
      const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      for (char c : escape) out[length++] = c;
    } else if (forTerminal && byte == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F) {  // a C1 control
      // Reached only where bytes are kept, as the branch above takes them otherwise. C2 9B is
      // U+009B, so the second byte alone gives the digits.
      const char escape[] = {'\\', 'u', '0', '0', kHex[p[1] >> 4], kHex[p[1] & 0xF]};
      for (char c : escape) out[length++] = c;
      ++p;
    } else if (forTerminal && byte == 0xE2 &&
               ((p[1] == 0x80 && p[2] >= 0xAA && p[2] <= 0xAE) ||
                (p[1] == 0x81 && p[2] >= 0xA6 && p[2] <= 0xA9))) {  // a bidi control
      const unsigned low = (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);    // U+20XX
      const char escape[] = {'\\', 'u', '2', '0', kHex[low >> 4], kHex[low & 0xF]};
      for (char c : escape) out[length++] = c;
      p += 2;
    } else {
      out[length++] = static_cast<char>(byte);
    }
    // Stopping at 63 keeps the shift inside the 64-bit mask.
    if (byte == '/' && component < lastComponent && component < 63) {
      ++component;
      keep = utf8 || (utf8Components >> component & 1) != 0;
    }
  }
  out[length++] = '"';
  out[length] = '\0';
  return length;
}
