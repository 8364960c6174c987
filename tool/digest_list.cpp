/*
 * Parses comma-separated algorithm names and answers for their names and sizes, all from two
 * tables indexed by the enum's value.
 */
#include "digest_list.h"

#include <cstring>

namespace {

// Both tables must keep the enum's order, and the names must be lower-case, since `spells` folds
// only the user's text.
constexpr const char* kNames[kDigestAlgorithmCount] = {"crc32", "md5", "sha1", "sha256"};
constexpr int kSizes[kDigestAlgorithmCount] = {4, 16, 20, 32};

// True when the `length` bytes at `text` spell `name`, ASCII letters in either case.
bool spells(const char* text, int length, const char* name) {
  // Equal lengths keep "sha" from matching "sha1" and the loop inside `name`.
  if (static_cast<int>(std::strlen(name)) != length) return false;
  for (int k = 0; k < length; ++k) {
    char c = text[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[k]) return false;
  }
  return true;
}

}  // namespace

DigestListProblem parseDigestList(const char* text, DigestList* list, const char** item,
                                  int* itemLength) {
  DigestList parsed{};
  for (const char* p = text;;) {
    const int length = static_cast<int>(std::strcspn(p, ","));
    *item = p;
    *itemLength = length;
    // After a trailing comma `p` stands on the NUL, so the empty item is caught here.
    if (length == 0) return DigestListProblem::empty;
    int found = -1;
    for (int k = 0; k < kDigestAlgorithmCount && found < 0; ++k) {
      if (spells(p, length, kNames[k])) found = k;
    }
    if (found < 0) return DigestListProblem::unknown;
    for (int k = 0; k < parsed.count; ++k) {
      if (static_cast<int>(parsed.algorithms[k]) == found) return DigestListProblem::repeated;
    }
    // Rejecting repeats keeps `count` within the array's four places. "sha1,CRC32" stores sha1,
    // then crc32.
    parsed.algorithms[parsed.count++] = static_cast<DigestAlgorithm>(found);
    p += length;
    if (*p == '\0') break;
    ++p;  // the comma
  }
  *list = parsed;
  return DigestListProblem::none;
}

const char* digestName(DigestAlgorithm algorithm) { return kNames[static_cast<int>(algorithm)]; }

int digestSize(DigestAlgorithm algorithm) { return kSizes[static_cast<int>(algorithm)]; }
