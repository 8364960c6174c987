// The 8.3 names of MS-DOS directory entries, as the flat layout and FAT
// volumes store them.
#pragma once

#include <cstdint>

/// Room for the longest name: 8 + "." + 3 characters and a NUL.
constexpr int kOutputNameSize = 13;

/// Builds the name of a 32-byte directory entry into `name`: the base name up
/// to its first space, then, when the extension's first byte is no space, a dot
/// and the extension up to its first space. Bytes are copied unchanged, so a 0
/// byte ends the name early. Always NUL-terminated.
void buildOutputName(const std::uint8_t* entry, char* name);

/// The case bits of byte 12 of a FAT entry that has no long name, as
/// Windows NT and mtools write them: the base name, the extension in lower case.
constexpr int kLowerCaseBase = 0x08;
constexpr int kLowerCaseExtension = 0x10;

/// As buildOutputName, then the letters A to Z of the base name (with
/// kLowerCaseBase in `caseBits`) and of the extension (kLowerCaseExtension)
/// in lower case; the two bytes of a Shift-JIS character are left as they are.
void buildCasedName(const std::uint8_t* entry, int caseBits, char* name);
