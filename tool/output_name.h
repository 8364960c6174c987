// File names built from on-disk directory entries.
#pragma once

#include <cstdint>

/// Room for the longest name: 8 + "." + 3 characters and a NUL.
constexpr int kOutputNameSize = 13;

/// Builds the name of a 32-byte directory entry into `name`: the base name up
/// to its first space, then, when the extension's first byte is no space, a dot
/// and the extension up to its first space. Bytes are copied unchanged, so a 0
/// byte ends the name early. Always NUL-terminated.
void buildOutputName(const std::uint8_t* entry, char (&name)[kOutputNameSize]);

/// True when `name` names a file in the current folder and nothing else: not
/// empty, not "." or "..", free of '/', '\\' and ':', and on Windows no device
/// name such as NUL or COM1.
bool namesFileInFolder(const char* name);
