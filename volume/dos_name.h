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
