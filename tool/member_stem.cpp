/*
 * Cuts a member name down to its stem, which namesFileHere must then accept.
 */
#include "member_stem.h"

#include <cstring>

#include "output_name.h"

bool memberStem(const char* name, char* stem, std::size_t capacity) {
  stem[0] = '\0';
  const char* start = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') start = p + 1;
  }
  std::size_t length = std::strlen(start);
  // Stops before index 0, so ".d88" stays whole; "a.b.d88" gives "a.b".
  for (std::size_t k = length; k > 1; --k) {
    if (start[k - 1] == '.') {
      length = k - 1;
      break;
    }
  }
  // Equality fails too: the terminator needs a byte.
  if (length >= capacity) return false;
  std::memcpy(stem, start, length);
  stem[length] = '\0';
  if (!namesFileHere(stem)) {
    stem[0] = '\0';
    return false;
  }
  return true;
}
