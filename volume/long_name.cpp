/*
 * Handles the pieces of VFAT long names: the checksum that ties slots to their short entry, the
 * copying of a slot's scattered units, and the decoding of collected units into UTF-8. Gathering
 * the slots in order is left to the caller.
 */
#include "long_name.h"

#include "little_endian.h"
#include "utf8_encode.h"
#include "volume_entry.h"

namespace {

// Where a slot keeps its units: 5 from byte 1, 6 from byte 14, 2 from byte 28.
constexpr int kUnitOffsets[kLongNameSlotUnits] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

}  // namespace

std::uint8_t shortNameChecksum(const std::uint8_t* name) {
  unsigned sum = 0;
  // The 8-bit sum is rotated right by one before the next byte is added: 0x01 becomes 0x80, then
  // name[k] goes on top.
  for (int k = 0; k < 11; ++k) sum = (((sum & 1) << 7) + (sum >> 1) + name[k]) & 0xFF;
  return static_cast<std::uint8_t>(sum);
}

void slotUnits(const std::uint8_t* slot, std::uint16_t* units) {
  for (int k = 0; k < kLongNameSlotUnits; ++k) units[k] = d88::read16le(slot + kUnitOffsets[k]);
}

bool decodeLongName(const std::uint16_t* units, int count, char* out) {
  char* at = out;
  int taken = 0;
  for (int k = 0; k < count && units[k] != 0; ++k) {
    std::uint32_t c = units[k];
    if (c == 0xFFFF) continue;
    if (++taken > kMaxLongNameUnits) break;
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < count && units[k + 1] >= 0xDC00 &&
        units[k + 1] <= 0xDFFF) {
      // The pair 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and counts as two units
      // against the limit.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++k] - 0xDC00u);
      ++taken;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      taken = kMaxLongNameUnits + 1;  // a surrogate alone: no name
      break;
    }
    at = appendUtf8(at, c);
  }
  if (taken == 0 || taken > kMaxLongNameUnits) {
    out[0] = '\0';
    return false;
  }
  *at = '\0';
  return true;
}
