// Constants in Microsoft's binary floating-point format, as N88-BASIC keeps
// them in a program, listed the way BASIC lists them and read back from text.
#pragma once

#include <cstdint>

/// Room for the longest constant listed, with a NUL: "-1.2345678901234567D-39".
constexpr int kFloatTextSize = 32;

/// Writes the single-precision constant `bytes` (four: mantissa from the low
/// byte up, the sign in bit 7 of the third, the exponent last with a bias of
/// 128, 0 for zero) into `out` (kFloatTextSize bytes of room), NUL-terminated,
/// and returns its length. The digits are the fewest that read back as the
/// same value; the number is written in fixed point (`.5`, `12.25`, `1200`)
/// when that takes at most 7 digits and it is at least .01, else as `1E+07`,
/// `-1.5E-03`.
int listSingle(const std::uint8_t* bytes, char* out);

/// As listSingle for a double-precision constant of eight bytes (the sign in
/// bit 7 of the seventh): up to 16 digits in fixed point, marked `#` (`.1#`,
/// `5#`), else with `D` (`1D+16`, `1.25D-05`).
int listDouble(const std::uint8_t* bytes, char* out);

/// Reads a decimal constant into the format above: the value is the decimal
/// digits `digits` (`count` of them, '0' to '9') times 10^`exponent`, rounded
/// to the nearest single (four bytes) or double (eight, `isDouble`), a tie to
/// the even mantissa; below the smallest it is 0. Returns false, writing
/// nothing, where it is too large for the format. What listSingle and
/// listDouble write reads back as the same bytes.
bool readFloat(const char* digits, int count, int exponent, bool isDouble, std::uint8_t* bytes);
