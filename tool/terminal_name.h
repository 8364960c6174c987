// Names as a terminal shows them: a hostile name must not move the cursor,
// clear the screen or forge a line. Pipes and files get every byte.
#pragma once

#include <cstdio>

/// Shows each control byte of the `length` bytes of `text` (0x00 to 0x1F and
/// 0x7F; with `utf8` also the C1 controls U+0080 to U+009F, bytes C2 80 to
/// C2 9F) as '?', as ls does, in place. Returns the new length (a C1 control's
/// two bytes become one).
int maskControls(char* text, int length, bool utf8);

/// Writes the NUL-terminated `text` to `stream` as maskControls shows it.
void putMasked(const char* text, bool utf8, std::FILE* stream);
