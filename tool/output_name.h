// Whether a name may become the name of a file in the destination.
#pragma once

#include "dos_name.h"

/// True when `name` names a file in the current folder on every system: not
/// empty, not "." or "..", and free of '/', '\\' and ':'.
bool namesFileInFolder(const char* name);

/// True when Windows would not take `name` as the file of that name in the
/// current folder: a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
/// LPT9, COM and LPT with a superscript 1 to 3, CONIN$, CONOUT$, CLOCK$, in
/// any case, with or without an extension), a name ending in a dot or
/// a space (Windows drops them), or a name holding a character Windows refuses
/// in file names (0x01 to 0x1F and < > " | ? *).
bool isRefusedByWindows(const char* name);

/// The rule of the system this program runs on: namesFileInFolder, and on
/// Windows also not isRefusedByWindows.
bool namesFileHere(const char* name);
