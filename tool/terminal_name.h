// Names as a terminal shows them: a hostile name must not move the cursor,
// clear the screen or forge a line. Pipes and files get every byte.
#pragma once

#include <cstdint>

/// Shows each control byte of the `length` bytes of `text` (0x00 to 0x1F and
/// 0x7F; with `utf8` also the C1 controls U+0080 to U+009F, bytes C2 80 to
/// C2 9F) as '?', as ls does, in place. Returns the new length (a C1 control's
/// two bytes become one). Without `utf8`, the C1 controls are masked too in
/// each component k of the path `text` (its parts between slashes, from 0)
/// whose bit k is set in `utf8Components`: a long name, UTF-8 whatever -u.
/// Component `lastComponent` runs to the end, slashes and all.
int maskControls(char* text, int length, bool utf8, std::uint64_t utf8Components = 0,
                 int lastComponent = 63);
