#include "name_pattern.h"

#include <cstdint>
#include <initializer_list>

#include "utf8_columns.h"

namespace {

// One character of a pattern or a name: its value and its length in bytes.
using Character = Utf8Character;

// The character at `p`. In UTF-8 a well-formed sequence of 2 to 4 bytes is one
// character; any other byte is one of its own, kept apart from code points.
Character characterAt(const char* p, bool utf8) {
  if (!utf8) return {static_cast<unsigned char>(p[0]), 1};
  return utf8CharacterAt(p);
}

std::uint32_t lowerAscii(std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
std::uint32_t upperAscii(std::uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool sameCharacter(std::uint32_t a, std::uint32_t b) { return lowerAscii(a) == lowerAscii(b); }

// Matches `c` against the set that starts after the `[` at `p`. Returns the
// position after the closing `]`, or null when the set is not closed.
const char* matchSet(const char* p, std::uint32_t c, bool utf8, bool* matched) {
  bool negated = false;
  if (*p == '!' || *p == '^') {
    negated = true;
    ++p;
  }
  bool found = false;
  for (bool first = true; first || *p != ']'; first = false) {
    if (*p == '\0') return nullptr;
    if (*p == '\\' && p[1] != '\0') ++p;
    const Character low = characterAt(p, utf8);
    p += low.length;
    std::uint32_t high = low.value;
    if (*p == '-' && p[1] != ']' && p[1] != '\0') {
      ++p;
      if (*p == '\\' && p[1] != '\0') ++p;
      const Character last = characterAt(p, utf8);
      p += last.length;
      high = last.value;
    }
    for (std::uint32_t x : {c, lowerAscii(c), upperAscii(c)}) {
      found = found || (low.value <= x && x <= high);
    }
  }
  *matched = found != negated;
  return p + 1;
}

}  // namespace

bool matchesPattern(const char* pattern, const char* name, bool utf8) {
  // Iterative matching: on a mismatch, the last `*` takes one more character.
  const char* p = pattern;
  const char* n = name;
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (*n != '\0') {
    const Character c = characterAt(n, utf8);
    if (*p == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    bool matched = false;
    const char* after = nullptr;
    if (*p == '?') {
      matched = true;
      after = p + 1;
    } else if (*p == '[') {
      after = matchSet(p + 1, c.value, utf8, &matched);
    }
    if (after == nullptr && *p != '\0' && *p != '?') {
      const char* literal = *p == '\\' && p[1] != '\0' ? p + 1 : p;
      const Character expected = characterAt(literal, utf8);
      matched = sameCharacter(expected.value, c.value);
      after = literal + expected.length;
    }
    if (matched) {
      p = after;
      n += c.length;
    } else if (starP != nullptr) {
      p = starP;
      starN += characterAt(starN, utf8).length;
      n = starN;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}
