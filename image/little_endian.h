// The integers of the on-disk formats, decoded and encoded: little-endian,
// and the few big-endian ones of the FM-7's machine-language files.
#pragma once

#include <cstdint>

namespace d88 {

/// Returns the 16-bit value stored at `p`, low byte first, whatever the host's byte order.
inline std::uint16_t read16le(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

/// Returns the 16-bit value stored at `p`, high byte first, whatever the host's byte order.
inline std::uint16_t read16be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

/// Returns the 32-bit value stored at `p`, low byte first, whatever the host's byte order.
inline std::uint32_t read32le(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

/// Stores `value` at `p` as 16 bits, low byte first, whatever the host's byte order.
inline void write16le(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

/// Stores `value` at `p` as 16 bits, high byte first, whatever the host's byte order.
inline void write16be(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value >> 8);
  p[1] = static_cast<std::uint8_t>(value);
}

/// Stores `value` at `p` as 32 bits, low byte first, whatever the host's byte order.
inline void write32le(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace d88
