// Names as a terminal shows them: a hostile name must not move the cursor,
// clear the screen, forge a line or turn the text around. Pipes and files get
// every byte.
#pragma once

#include <cstdint>

/// What maskControls shows as '?', by how the terminal takes the bytes.
enum class Masking {
  c0,       ///< a terminal of one byte a character: the C0 controls and DEL
  c0AndC1,  ///< the same, for text decoded to UTF-8 (-u): its C1 controls too
  utf8,     ///< a terminal that reads UTF-8, whatever the text: see maskControls
};

/// The masking for the user's terminal: `utf8` where the user's characters
/// are UTF-8 (the locale's codeset; on Windows the console's code page), else
/// c0AndC1 for names decoded to UTF-8 (`decoded`, -u), else c0.
Masking maskingFor(bool decoded);

/// Shows each control of the `length` bytes of `text` as one '?', as ls does,
/// in place; returns the new length (a control of several bytes becomes one).
/// c0: the bytes 0x00 to 0x1F and 0x7F. c0AndC1: also the C1 controls
/// U+0080 to U+009F, bytes C2 80 to C2 9F. utf8: the C0 controls, DEL, the C1
/// controls, the bidi controls U+202A to U+202E and U+2066 to U+2069, and each
/// byte 0x80 to 0x9F that no well-formed UTF-8 character holds (a terminal
/// may take it as a C1 control: raw Shift-JIS shows such bytes as '?'); every
/// other character, and every other byte, is kept.
/// With c0, the C1 controls are masked too in each component k of the path
/// `text` (its parts between slashes, from 0) whose bit k is set in
/// `utf8Components`: a long name, UTF-8 whatever -u. Component
/// `lastComponent` runs to the end, slashes and all.
int maskControls(char* text, int length, Masking masking, std::uint64_t utf8Components = 0,
                 int lastComponent = 63);
