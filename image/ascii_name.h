// Names the user types for a container or a layout: ASCII letters in either case.
#pragma once

/// True when `text` is `name` (lower case) with its ASCII letters in either case.
inline bool sameAsciiName(const char* text, const char* name) {
  for (; *text != '\0' && *name != '\0'; ++text, ++name) {
    const char c = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text + ('a' - 'A')) : *text;
    if (c != *name) return false;
  }
  return *text == *name;
}
