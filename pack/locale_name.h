// Names given in the user's locale, as the writers take them: in UTF-8.
#pragma once

/// Writes `text`, in the locale's encoding (on Windows the command line's
/// UTF-8), into `out` (`capacity` bytes) as UTF-8, NUL-terminated. False
/// for a byte the locale cannot read or a name that does not fit.
bool localeToUtf8(const char* text, char* out, int capacity);
