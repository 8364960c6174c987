// Shell patterns that select entries by name.
#pragma once

/// True when `name` matches the shell pattern `pattern` as a whole: `*` any
/// run of characters (a slash included), `?` one character, `[...]` one of a
/// set (ranges `a-z`, negated by a leading `!` or `^`, a `]` first taken
/// literally), `\` takes the next character literally. ASCII letters match in
/// either case; every other character only itself. With `utf8`, a character
/// is a UTF-8 sequence (a byte that starts none stands for itself); otherwise
/// it is one byte. An unclosed `[` is an ordinary character.
bool matchesPattern(const char* pattern, const char* name, bool utf8);
