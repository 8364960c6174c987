// Code points written in code page 932: the short names of FAT volumes.
#pragma once

#include <cstdint>

/// Writes `code` in code page 932 at `out` (2 bytes of room): ASCII and
/// half-width katakana in one byte, the table's double-byte characters in
/// two. Returns the bytes written; 0 where the code page has no such character.
int cp932Bytes(std::uint32_t code, std::uint8_t* out);
