// The characters of UTF-8 text, and how many columns of a terminal a UTF-8
// name takes, for the listing's padding.
#pragma once

#include <cstdint>

/// One character of UTF-8 text: its value and its length in bytes. A
/// well-formed sequence of 1 to 4 bytes is one character, its code point;
/// any other byte is one of its own, 0x80000000 | that byte, kept apart from
/// code points.
struct Utf8Character {
  std::uint32_t value;
  int length;
};

/// The character at `p`, which is not at the text's NUL.
Utf8Character utf8CharacterAt(const char* p);

/// The display columns of the UTF-8 `text`: 2 for each wide character (the
/// East Asian wide and full-width ranges: Hangul, CJK, kana, full-width
/// forms), 0 for a combining mark, 1 for every other character and for each
/// byte that starts no well-formed sequence.
int utf8Columns(const char* text);
