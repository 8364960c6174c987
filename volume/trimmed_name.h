// The names of the 8-bit machines' Disk BASICs: a name and an extension, each
// padded with spaces.
#pragma once

#include <cstdint>

/// Builds into `name` the `base` bytes without their trailing spaces, then,
/// when `extension` is not all spaces, a dot and its bytes without their
/// trailing spaces; always NUL-terminated (room: baseSize + extensionSize + 2).
/// Bytes are kept as they are, spaces inside included.
void buildTrimmedName(const std::uint8_t* base, int baseSize, const std::uint8_t* extension,
                      int extensionSize, char* name);
