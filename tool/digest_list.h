// The algorithms --checksum names: which, in the order given, and their names.
#pragma once

#include <cstdint>

/// The digests the tool computes, each by a library of the platform.
enum class DigestAlgorithm : std::uint8_t { crc32, md5, sha1, sha256 };
constexpr int kDigestAlgorithmCount = 4;

/// The algorithms a run computes, each at most once, in the order given.
struct DigestList {
  DigestAlgorithm algorithms[kDigestAlgorithmCount];
  int count;
};

/// What is wrong with a --checksum list, if anything.
enum class DigestListProblem {
  none,
  empty,     ///< an empty item: the list is empty, or has ",," or a comma at an end
  unknown,   ///< an item that names no algorithm
  repeated,  ///< an algorithm named twice
};

/// Parses `text`, algorithm names separated by commas, in any case
/// ("sha1,CRC32"), into `list`. On a problem, `*item` and `*itemLength`
/// give the item at fault (length 0 for an empty one) and `list` is unchanged.
DigestListProblem parseDigestList(const char* text, DigestList* list, const char** item,
                                  int* itemLength);

/// The algorithm's name, lower-case, as --checksum takes it and --json shows
/// it: crc32, md5, sha1, sha256.
const char* digestName(DigestAlgorithm algorithm);

/// The length of the algorithm's digest in bytes: 4, 16, 20, 32.
int digestSize(DigestAlgorithm algorithm);
