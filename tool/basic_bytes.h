// The bytes of an N88-BASIC or Hu-BASIC program's lines that are not
// keywords: the prefixes of its constants and the few tokens whose meaning
// the listing and the tokenizer both need, one table for the two directions.
#pragma once

#include <cstdint>

namespace basic_bytes {

// What the bytes of a line's body are, where they stand: the listing reads
// them so, and the tokenizer writes them so that the listing reads them back.
enum Mode {
  kCode,        // keywords, constants and ASCII
  kString,      // after ": to the next " or the line's end
  kRemark,      // after REM or ': to the line's end
  kData,        // after DATA: to the next : outside quotes
  kDataString,  // a quoted string inside DATA
};

constexpr std::uint8_t kEndOfFile = 0x1A;
constexpr std::uint8_t kQuote = '"';
constexpr std::uint8_t kColon = ':';

// N88-BASIC's bytes in a line's body.
constexpr std::uint8_t kN88Octal = 0x0B;       // + 16 bits: &O
constexpr std::uint8_t kN88Hex = 0x0C;         // + 16 bits: &H
constexpr std::uint8_t kN88Address = 0x0D;     // + 16 bits: a line's address
constexpr std::uint8_t kN88LineNumber = 0x0E;  // + 16 bits
constexpr std::uint8_t kN88Byte = 0x0F;        // + 8 bits: 10 to 255
constexpr std::uint8_t kN88Zero = 0x11;        // 0x11 to 0x1A: the digits
constexpr std::uint8_t kN88Nine = 0x1A;
constexpr std::uint8_t kN88Integer = 0x1C;  // + 16 bits, signed
constexpr std::uint8_t kN88Single = 0x1D;   // + 4 bytes
constexpr std::uint8_t kN88Double = 0x1F;   // + 8 bytes
constexpr std::uint8_t kN88Data = 0x84;
constexpr std::uint8_t kN88Remark = 0x8F;
constexpr std::uint8_t kN88Else = 0x9F;
constexpr std::uint8_t kN88Apostrophe = 0xE9;
constexpr std::uint8_t kN88Plus = 0xF3;
constexpr std::uint8_t kN88Minus = 0xF4;

// Hu-BASIC's.
constexpr std::uint8_t kHuZero = 0x01;  // 0x01 to 0x0A: the digits
constexpr std::uint8_t kHuNine = 0x0A;
constexpr std::uint8_t kHuLineNumber = 0x0B;  // + 16 bits
constexpr std::uint8_t kHuOctal = 0x0D;       // + 16 bits: &O
constexpr std::uint8_t kHuBinary = 0x0E;      // + 16 bits: &B
constexpr std::uint8_t kHuHex = 0x0F;         // + 16 bits: &H
constexpr std::uint8_t kHuInteger = 0x12;     // + 16 bits, signed
constexpr std::uint8_t kHuSingle = 0x15;      // + 5 bytes
constexpr std::uint8_t kHuDouble = 0x18;      // + 8 bytes
constexpr std::uint8_t kHuData = 0x94;
constexpr std::uint8_t kHuRemark = 0x97;
constexpr std::uint8_t kHuApostrophe = '\'';
constexpr std::uint8_t kHuPlus = 0xF7;
constexpr std::uint8_t kHuMinus = 0xF8;

}  // namespace basic_bytes
