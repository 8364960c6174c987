// What digest_libcrypto.cpp and digest_bcrypt.cpp share (digest_common.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

/// Adds `size` bytes to the CRC-32 `*crc` (0 to start), by zlib.
void addCrc32(std::uint32_t* crc, const std::uint8_t* bytes, std::size_t size);

/// The `size` bytes in lower-case hexadecimal, with a NUL, into `hex`.
void writeDigestHex(const std::uint8_t* bytes, int size, char* hex);

/// The CRC-32 `crc` as eight lower-case hexadecimal digits, most significant
/// first as crc32 tools print it, with a NUL, into `hex`.
void writeCrc32Hex(std::uint32_t crc, char* hex);
