// How many columns of a terminal a UTF-8 name takes, for the listing's padding.
#pragma once

/// The display columns of the UTF-8 `text`: 2 for each wide character (the
/// East Asian wide and full-width ranges: Hangul, CJK, kana, full-width
/// forms), 0 for a combining mark, 1 for every other character and for each
/// byte that starts no well-formed sequence.
int utf8Columns(const char* text);
