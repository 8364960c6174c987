// The digests by Windows's BCrypt, crc32 by zlib. Each hash object is made
// reusable once: BCryptFinishHash leaves it ready for the next bytes.
#include <windows.h>

#include <bcrypt.h>

#include "digest.h"
#include "digest_internal.h"

namespace {

// Null for crc32 tells startDigests that the place needs no BCrypt object.
LPCWSTR algorithmId(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::md5:
      return BCRYPT_MD5_ALGORITHM;
    case DigestAlgorithm::sha1:
      return BCRYPT_SHA1_ALGORITHM;
    case DigestAlgorithm::sha256:
      return BCRYPT_SHA256_ALGORITHM;
    case DigestAlgorithm::crc32:
      break;
  }
  return nullptr;
}

// NTSTATUS is signed, with warnings and errors negative, so informational codes count as success
// too.
bool succeeded(NTSTATUS status) { return status >= 0; }

// Opens the provider and the reusable hash object of `place`, once; `*made`
// when it is new.
bool openHash(Digests* digests, int place, LPCWSTR id, bool* made) {
  const DigestAlgorithm algorithm = digests->list.algorithms[place];
  *made = false;
  // The context is tested first because a zeroed `madeFor` already reads as crc32, the enum's
  // first value, and says nothing until an object exists.
  if (digests->contexts[place] != nullptr && digests->madeFor[place] == algorithm) return true;
  if (digests->contexts[place] != nullptr) {  // a job run again with another list
    // The hash goes before the provider it was made from. Both slots are then cleared, so that a
    // failure below leaves no stale handle for the destructor to release again.
    BCryptDestroyHash(digests->contexts[place]);
    BCryptCloseAlgorithmProvider(digests->providers[place], 0);
    digests->contexts[place] = digests->providers[place] = nullptr;
  }
  *made = true;
  BCRYPT_ALG_HANDLE provider = nullptr;
  if (!succeeded(BCryptOpenAlgorithmProvider(&provider, id, nullptr, BCRYPT_HASH_REUSABLE_FLAG)))
    return false;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!succeeded(
          BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG))) {
    // The provider is not stored in `digests` yet, so nobody else would close it.
    BCryptCloseAlgorithmProvider(provider, 0);
    return false;
  }
  // Both handles are stored only once both exist: a place holds a complete pair or none.
  digests->providers[place] = provider;
  digests->contexts[place] = hash;
  digests->madeFor[place] = algorithm;
  return true;
}

}  // namespace

Digests::~Digests() {
  for (int place = 0; place < kDigestAlgorithmCount; ++place) {
    if (contexts[place] != nullptr) BCryptDestroyHash(contexts[place]);
    if (providers[place] != nullptr) BCryptCloseAlgorithmProvider(providers[place], 0);
    contexts[place] = providers[place] = nullptr;
  }
}

void startDigests(Digests* digests) {
  digests->ready = false;
  digests->crc = 0;
  // Read before `open` is set again below; it tells whether the last digests were left without
  // finishDigests.
  const bool unfinished = digests->open;
  for (int place = 0; place < digests->list.count; ++place) {
    const LPCWSTR id = algorithmId(digests->list.algorithms[place]);
    if (id == nullptr) continue;
    bool made = false;
    if (!openHash(digests, place, id, &made)) {
      digests->failed = true;
    } else if (unfinished && !made) {
      // Bytes of a digest never finished: finishing them starts the object afresh.
      std::uint8_t value[32];
      // BCryptFinishHash wants exactly the digest's length, even here where the value is thrown
      // away; 32 bytes hold the longest, sha256's.
      const ULONG size = static_cast<ULONG>(digestSize(digests->list.algorithms[place]));
      if (!succeeded(BCryptFinishHash(digests->contexts[place], value, size, 0)))
        digests->failed = true;
    }
  }
  digests->open = true;
}

void updateDigests(Digests* digests, const std::uint8_t* bytes, std::size_t size) {
  if (digests->failed) return;
  for (int place = 0; place < digests->list.count; ++place) {
    if (digests->list.algorithms[place] == DigestAlgorithm::crc32) {
      addCrc32(&digests->crc, bytes, size);
      continue;
    }
    for (std::size_t at = 0; at < size;) {
      // BCryptHashData counts in a 32-bit ULONG, so larger input goes in pieces of at most 1 GiB:
      // 0x50000000 bytes go as 0x40000000 and then 0x10000000.
      const ULONG part = size - at > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size - at);
      if (!succeeded(
              BCryptHashData(digests->contexts[place], const_cast<PUCHAR>(bytes + at), part, 0))) {
        digests->failed = true;
        return;
      }
      at += part;
    }
  }
}

void finishDigests(Digests* digests) {
  // A failure at any place ends the loop and withholds all the digests, since `ready` covers the
  // list as a whole; `hex` may then be filled only in part.
  for (int place = 0; place < digests->list.count && !digests->failed; ++place) {
    const DigestAlgorithm algorithm = digests->list.algorithms[place];
    std::uint8_t value[32];
    if (algorithm == DigestAlgorithm::crc32) {
      writeCrc32Hex(digests->crc, digests->hex[place]);
      continue;
    }
    const int size = digestSize(algorithm);
    if (!succeeded(
            BCryptFinishHash(digests->contexts[place], value, static_cast<ULONG>(size), 0))) {
      digests->failed = true;
      break;
    }
    writeDigestHex(value, size, digests->hex[place]);
  }
  // Cleared on failure as well, so the next start does not take these digests for unfinished ones.
  digests->open = false;
  digests->ready = !digests->failed;
}
