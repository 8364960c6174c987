/*
 * Feeds bytes to a running CRC-32 and writes digest values as text, the CRC by way of the same
 * hexadecimal writer.
 */
#include "digest_internal.h"

#include <zlib.h>

#include <climits>

// What both libraries' implementations share: zlib's crc32 and the hexadecimal.

void addCrc32(std::uint32_t* crc, const std::uint8_t* bytes, std::size_t size) {
  uLong value = *crc;
  while (size > 0) {
    // zlib takes its length as a uInt, which can be narrower than size_t.
    const uInt part = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
    value = crc32(value, bytes, part);
    bytes += part;
    size -= part;
  }
  *crc = static_cast<std::uint32_t>(value);
}

// `hex` needs 2 * `size` + 1 bytes; the byte 0xAF becomes "af".
void writeDigestHex(const std::uint8_t* bytes, int size, char* hex) {
  constexpr char kHex[] = "0123456789abcdef";
  for (int k = 0; k < size; ++k) {
    hex[2 * k] = kHex[bytes[k] >> 4];
    hex[2 * k + 1] = kHex[bytes[k] & 0xF];
  }
  hex[2 * size] = '\0';
}

// Shifting makes the digits independent of the host's byte order and keeps leading zeros: 0xABCD
// gives "0000abcd".
void writeCrc32Hex(std::uint32_t crc, char* hex) {
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
      static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
  writeDigestHex(bytes, 4, hex);
}
