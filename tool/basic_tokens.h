// The keywords of the two tokenized BASICs that --text lists: N88-BASIC of
// the PC-8801 (V1 and V2 alike) and Hu-BASIC of the X1.
#pragma once

#include <cstdint>

/// Which BASIC tokenized a program.
enum class BasicDialect { n88, hubasic };

/// The longest keyword of either table, in bytes.
constexpr int kLongestKeyword = 10;

/// The keywords of 0x80 to 0xFF by the byte less 0x80, null where there is
/// none: one byte, and after each lead byte. Looked up through the functions
/// below, which the listing calls for nearly every byte.
namespace basic_tokens {
extern const char* const kN88OneByte[128];
extern const char* const kN88Functions[128];  // after 0xFF
extern const char* const kHuOneByte[128];
extern const char* const kHuFE[128];
extern const char* const kHuFF[128];
}  // namespace basic_tokens

/// True when `byte` leads a two-byte token: 0xFF in N88-BASIC, 0xFE and 0xFF
/// in Hu-BASIC.
inline bool leadsTwoByteToken(BasicDialect dialect, std::uint8_t byte) {
  return byte == 0xFF || (dialect == BasicDialect::hubasic && byte == 0xFE);
}

/// The keyword of the one-byte token `byte` (0x80 and above, not a lead byte)
/// as LIST shows it; null when the table has none.
inline const char* oneByteKeyword(BasicDialect dialect, std::uint8_t byte) {
  if (byte < 0x80 || leadsTwoByteToken(dialect, byte)) return nullptr;
  return (dialect == BasicDialect::n88 ? basic_tokens::kN88OneByte
                                       : basic_tokens::kHuOneByte)[byte - 0x80];
}

/// The keyword of the two-byte token `lead`, `second`; null when the table
/// has none.
inline const char* twoByteKeyword(BasicDialect dialect, std::uint8_t lead, std::uint8_t second) {
  if (second < 0x80 || !leadsTwoByteToken(dialect, lead)) return nullptr;
  const char* const* table = dialect == BasicDialect::n88 ? basic_tokens::kN88Functions
                             : lead == 0xFE               ? basic_tokens::kHuFE
                                                          : basic_tokens::kHuFF;
  return table[second - 0x80];
}
