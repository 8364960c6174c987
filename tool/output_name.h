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

/// True when `name` names a file in the current folder on every system: not
/// empty, not "." or "..", and free of '/', '\\' and ':'.
bool namesFileInFolder(const char* name);

/// True when Windows would not take `name` as the file of that name in the
/// current folder: a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
/// LPT9, in any case, with or without an extension), a name ending in a dot or
/// a space (Windows drops them), or a name holding a character Windows refuses
/// in file names (0x01 to 0x1F and < > " | ? *).
bool isRefusedByWindows(const char* name);

/// The rule of the system this program runs on: namesFileInFolder, and on
/// Windows also not isRefusedByWindows.
bool namesFileHere(const char* name);
