// The double-byte characters of code page 932 (Shift-JIS as Windows has it),
// generated once by make_cp932_table.py beside this file.
#pragma once

#include <cstdint>

/// Lead bytes 0x81 to 0x9F, then 0xE0 to 0xFC.
constexpr int kCp932LeadCount = 31 + 29;
/// Trail bytes 0x40 to 0xFC (0x7F among them, never valid).
constexpr int kCp932FirstTrail = 0x40;
constexpr int kCp932TrailCount = 0xFC - 0x40 + 1;

/// The code point of each lead and trail byte pair; 0 where the pair is no
/// character of code page 932 (the user-defined area included).
extern const std::uint16_t kCp932DoubleByte[kCp932LeadCount][kCp932TrailCount];
