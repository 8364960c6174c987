// Little-endian integer decoding for the on-disk formats.
#pragma once

#include <cstdint>

namespace d88 {

/// Returns the 16-bit value stored at `p`, low byte first, whatever the host's byte order.
inline std::uint16_t read16le(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

/// Returns the 32-bit value stored at `p`, low byte first, whatever the host's byte order.
inline std::uint32_t read32le(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

}  // namespace d88
