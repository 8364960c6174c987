// The digests by OpenSSL's libcrypto (EVP), crc32 by zlib.
#include <openssl/evp.h>

#include "digest.h"
#include "digest_internal.h"

namespace {

const EVP_MD* mdOf(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::md5:
      return EVP_md5();
    case DigestAlgorithm::sha1:
      return EVP_sha1();
    case DigestAlgorithm::sha256:
      return EVP_sha256();
    case DigestAlgorithm::crc32:
      break;
  }
  return nullptr;
}

EVP_MD_CTX* contextAt(Digests* digests, int place) {
  return static_cast<EVP_MD_CTX*>(digests->contexts[place]);
}

}  // namespace

Digests::~Digests() {
  for (void*& context : contexts) {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context));
    context = nullptr;
  }
}

void startDigests(Digests* digests) {
  digests->ready = false;
  digests->crc = 0;
  for (int place = 0; place < digests->list.count; ++place) {
    const EVP_MD* md = mdOf(digests->list.algorithms[place]);
    if (md == nullptr) continue;
    if (digests->contexts[place] == nullptr) digests->contexts[place] = EVP_MD_CTX_new();
    EVP_MD_CTX* context = contextAt(digests, place);
    if (context == nullptr || EVP_DigestInit_ex(context, md, nullptr) != 1) digests->failed = true;
  }
  digests->open = true;
}

void updateDigests(Digests* digests, const std::uint8_t* bytes, std::size_t size) {
  if (digests->failed) return;
  for (int place = 0; place < digests->list.count; ++place) {
    if (digests->list.algorithms[place] == DigestAlgorithm::crc32) {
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
    if (EVP_DigestFinal_ex(contextAt(digests, place), value, &size) != 1 ||
        static_cast<int>(size) != digestSize(algorithm)) {
      digests->failed = true;
      break;
    }
    writeDigestHex(value, static_cast<int>(size), digests->hex[place]);
  }
  digests->open = false;
  digests->ready = !digests->failed;
}
