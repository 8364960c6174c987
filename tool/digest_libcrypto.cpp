// The digests by OpenSSL's libcrypto (EVP), crc32 by zlib. Each algorithm is
// fetched once for the job, as is its context: a fetch at each start would
// cost an allocation of its own.
#include <openssl/evp.h>

#include "digest.h"
#include "digest_internal.h"

namespace {

// The algorithm's name as libcrypto fetches it; null for crc32.
const char* mdName(DigestAlgorithm algorithm) {
  // The null for crc32 makes startDigests skip the place, as zlib computes that one without a
  // context.
  switch (algorithm) {
    case DigestAlgorithm::md5:
      return "MD5";
    case DigestAlgorithm::sha1:
      return "SHA1";
    case DigestAlgorithm::sha256:
      return "SHA256";
    case DigestAlgorithm::crc32:
      break;
  }
  return nullptr;
}

#if OPENSSL_VERSION_NUMBER >= 0x30000000L
// A fetched EVP_MD is a reference the caller owns, so each one needs its freeMd.
EVP_MD* fetchMd(const char* name) { return EVP_MD_fetch(nullptr, name, nullptr); }
void freeMd(void* md) { EVP_MD_free(static_cast<EVP_MD*>(md)); }
#else
// The lookup returns a shared object that libcrypto owns, hence the empty freeMd; the const is
// cast away only so that the pointer fits the untyped `providers` slot.
EVP_MD* fetchMd(const char* name) { return const_cast<EVP_MD*>(EVP_get_digestbyname(name)); }
void freeMd(void*) {}
#endif

// The algorithm of `place`, fetched once.
const EVP_MD* mdAt(Digests* digests, int place, const char* name) {
  const DigestAlgorithm algorithm = digests->list.algorithms[place];
  // `madeFor` means something only beside a provider, as its zeroed state equals crc32. Only the
  // algorithm is replaced here: the context is bound to none and is kept for the new one.
  if (digests->providers[place] != nullptr && digests->madeFor[place] != algorithm) {
    freeMd(digests->providers[place]);  // a job run again with another list
    digests->providers[place] = nullptr;
  }
  if (digests->providers[place] == nullptr) {
    // A failed fetch leaves null in the slot, so the next start tries again.
    digests->providers[place] = fetchMd(name);
    digests->madeFor[place] = algorithm;
  }
  return static_cast<const EVP_MD*>(digests->providers[place]);
}

EVP_MD_CTX* contextAt(Digests* digests, int place) {
  return static_cast<EVP_MD_CTX*>(digests->contexts[place]);
}

}  // namespace

Digests::~Digests() {
  for (int place = 0; place < kDigestAlgorithmCount; ++place) {
    // EVP_MD_CTX_free accepts null, so places that never got a context need no test.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(contexts[place]));
    if (providers[place] != nullptr) freeMd(providers[place]);
    contexts[place] = providers[place] = nullptr;
  }
}

void startDigests(Digests* digests) {
  digests->ready = false;
  digests->crc = 0;
  for (int place = 0; place < digests->list.count; ++place) {
    const char* name = mdName(digests->list.algorithms[place]);
    if (name == nullptr) continue;
    const EVP_MD* md = mdAt(digests, place, name);
    // Made at the first start that needs this place, then reused until the Digests object goes.
    if (digests->contexts[place] == nullptr) digests->contexts[place] = EVP_MD_CTX_new();
    EVP_MD_CTX* context = contextAt(digests, place);
    // Initializing discards whatever the context held, so a digest left unfinished needs no
    // special handling. It must also come before any update that follows a finish, because
    // EVP_DigestFinal_ex ends the context's use until then.
    if (md == nullptr || context == nullptr || EVP_DigestInit_ex(context, md, nullptr) != 1)
      digests->failed = true;
  }
  digests->open = true;
}

void updateDigests(Digests* digests, const std::uint8_t* bytes, std::size_t size) {
  if (digests->failed) return;
  for (int place = 0; place < digests->list.count; ++place) {
    if (digests->list.algorithms[place] == DigestAlgorithm::crc32) {
      // Unlike zlib's, libcrypto's length is a size_t, so the bytes go to EVP_DigestUpdate in one
      // call.
      addCrc32(&digests->crc, bytes, size);
    } else if (EVP_DigestUpdate(contextAt(digests, place), bytes, size) != 1) {
      digests->failed = true;
    }
  }
}

void finishDigests(Digests* digests) {
  for (int place = 0; place < digests->list.count && !digests->failed; ++place) {
    const DigestAlgorithm algorithm = digests->list.algorithms[place];
    std::uint8_t value[EVP_MAX_MD_SIZE];
    if (algorithm == DigestAlgorithm::crc32) {
      writeCrc32Hex(digests->crc, digests->hex[place]);
      continue;
    }
    unsigned int size = 0;
    // The length is checked against the tool's own table, so a `hex` slot, sized for sha256, is
    // never given more than it holds.
    if (EVP_DigestFinal_ex(contextAt(digests, place), value, &size) != 1 ||
        static_cast<int>(size) != digestSize(algorithm)) {
      digests->failed = true;
      break;
    }
    writeDigestHex(value, static_cast<int>(size), digests->hex[place]);
  }
  digests->open = false;
  // One failure withholds every digest, including those already written into `hex`.
  digests->ready = !digests->failed;
}
