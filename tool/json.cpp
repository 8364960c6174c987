#include "json.h"

int quoteJson(const char* text, bool utf8, char* out) {
  constexpr char kHex[] = "0123456789abcdef";
  int length = 0;
  out[length++] = '"';
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    const unsigned char byte = *p;
    if (byte == '"' || byte == '\\') {
      out[length++] = '\\';
      out[length++] = static_cast<char>(byte);
    } else if (byte < 0x20 || (byte >= 0x80 && !utf8)) {
      const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      for (char c : escape) out[length++] = c;
    } else {
      out[length++] = static_cast<char>(byte);
    }
  }
  out[length++] = '"';
  out[length] = '\0';
  return length;
}
