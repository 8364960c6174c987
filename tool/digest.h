// Several digests of the same bytes at once, each from a library of the
// platform: zlib's crc32 everywhere, md5, sha1 and sha256 from OpenSSL's
// libcrypto, or on Windows from BCrypt. digest_libcrypto.cpp or
// digest_bcrypt.cpp implements it, the build taking the one of its system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "digest_list.h"

/// Room for the longest digest in hexadecimal, sha256's, and its NUL.
constexpr int kDigestHexSize = 2 * 32 + 1;

/// A job's digests: the algorithms of --checksum and a context for each,
/// made by the first start and reused for every later one, so that no entry
/// or disk costs an allocation; let go of when the job goes.
struct Digests {
  DigestList list{};
  void* contexts[kDigestAlgorithmCount] = {};   ///< the library's, by place in `list`
  void* providers[kDigestAlgorithmCount] = {};  ///< the fetched algorithms (BCrypt: handles)
  DigestAlgorithm madeFor[kDigestAlgorithmCount] = {};  ///< the algorithm of each provider
  std::uint32_t crc = 0;
  bool failed = false;  ///< the library refused: no digest is given
  bool open = false;    ///< started and not finished yet
  /// Set by finishDigests, cleared by startDigests: `hex` holds the digests.
  bool ready = false;
  char hex[kDigestAlgorithmCount][kDigestHexSize] = {};  ///< by place in `list`, lower-case

  Digests() = default;
  Digests(const Digests&) = delete;
  Digests& operator=(const Digests&) = delete;
  ~Digests();
};

/// True when `digests` computes anything: --checksum was given.
inline bool computesDigests(const Digests& digests) { return digests.list.count > 0; }

/// Starts the digests of new bytes, over those of `digests.list`.
void startDigests(Digests* digests);

/// Adds `size` bytes to every digest started.
void updateDigests(Digests* digests, const std::uint8_t* bytes, std::size_t size);

/// Ends the digests of the bytes added since the start and writes them into
/// `hex`, lower-case; sets `ready` unless the library failed.
void finishDigests(Digests* digests);
