// The long names of FAT volumes (VFAT): the slots of attribute 0x0F that come
// before a short entry, each holding 13 UTF-16 units of its name.
#pragma once

#include <cstdint>

/// The UTF-16 units one slot holds, and the most slots a name takes (20 × 13
/// units hold the longest name of 255).
constexpr int kLongNameSlotUnits = 13;
constexpr int kMaxLongNameSlots = 20;

/// The checksum of the 11 name bytes of a short entry, as stored (a first
/// byte 0x05 included as it is), that each of its slots repeats.
std::uint8_t shortNameChecksum(const std::uint8_t* name);

/// Copies the 13 units of the 32-byte slot `slot` into `units`.
void slotUnits(const std::uint8_t* slot, std::uint16_t* units);

/// Decodes the `count` UTF-16 `units` of a long name into UTF-8 in `out`
/// (3 × kMaxLongNameUnits + 1 bytes of room), NUL-terminated: up to the first
/// unit 0, every 0xFFFF (the padding after it) passed over. False, with `out`
/// empty, for no name at all, for more than kMaxLongNameUnits units, or for a
/// surrogate without its pair.
bool decodeLongName(const std::uint16_t* units, int count, char* out);
