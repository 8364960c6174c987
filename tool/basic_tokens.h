// The keywords of the two tokenized BASICs that --text lists: N88-BASIC of
// the PC-8801 (V1 and V2 alike) and Hu-BASIC of the X1.
#pragma once

#include <cstdint>

/// Which BASIC tokenized a program.
enum class BasicDialect { n88, hubasic };

/// The longest keyword of either table, in bytes.
constexpr int kLongestKeyword = 10;

/// True when `byte` leads a two-byte token: 0xFF in N88-BASIC, 0xFE and 0xFF
/// in Hu-BASIC.
bool leadsTwoByteToken(BasicDialect dialect, std::uint8_t byte);

/// The keyword of the one-byte token `byte` (0x80 and above, not a lead byte)
/// as LIST shows it; null when the table has none.
const char* oneByteKeyword(BasicDialect dialect, std::uint8_t byte);

/// The keyword of the two-byte token `lead`, `second`; null when the table
/// has none.
const char* twoByteKeyword(BasicDialect dialect, std::uint8_t lead, std::uint8_t second);
