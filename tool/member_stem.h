// What may be made of an archive member's name: its stem alone, never a path.
#pragma once

#include <cstddef>

/// Puts the stem of the member `name` into `stem` (`capacity` bytes, at
/// least 1): its last component, after the last slash or backslash, without
/// its extension (from its last dot, unless the name begins there). So
/// "../../x.d88" and "/abs/x.d88" give "x": whatever the name, the stem
/// names a file in the current folder. False, with `stem` empty, when what
/// is left is no name the system takes (namesFileHere: "", "..", a device
/// name on Windows) or does not fit.
bool memberStem(const char* name, char* stem, std::size_t capacity);
