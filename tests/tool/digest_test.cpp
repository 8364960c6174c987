// Several digests of the same bytes at once, against Python's hashlib and
// zlib, and the contexts reused from one set of bytes to the next.
#include "digest.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

const DigestList kAll{
    {DigestAlgorithm::sha256, DigestAlgorithm::crc32, DigestAlgorithm::md5, DigestAlgorithm::sha1},
    4};

// The digests of `bytes` as hex, in kAll's order, by Python: "sha256 crc32 md5 sha1".
std::string pythonDigests(const fixture::Bytes& bytes) {
  fixture::ScratchDir dir;
  const fs::path path = dir / "bytes";
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) return "no file";
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  const std::string command =
      "python3 -c 'import hashlib, sys, zlib; b = open(sys.argv[1], \"rb\").read(); "
      "print(hashlib.sha256(b).hexdigest(), \"%08x\" % zlib.crc32(b), hashlib.md5(b).hexdigest(), "
      "hashlib.sha1(b).hexdigest())' " +
      path.string();
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "no python3";
  std::string text;
  char buffer[256];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, got);
  pclose(pipe);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string shown(const Digests& digests) {
  if (!digests.ready) return "not ready";
  std::string text;
  for (int k = 0; k < digests.list.count; ++k)
    text += (k > 0 ? " " : "") + std::string(digests.hex[k]);
  return text;
}

TEST(Digest, EveryAlgorithmAtOnceInPiecesOfAnySize) {
  Digests digests;
  digests.list = kAll;
  const struct {
    const char* what;
    fixture::Bytes bytes;
    std::vector<std::size_t> pieces;  // sizes, the rest in one
  } cases[] = {
      {"nothing", {}, {}},
      {"abc", {'a', 'b', 'c'}, {}},
      {"a megabyte in uneven pieces", fixture::pattern(1 << 20, 3), {1, 63, 64, 4095, 100000}},
      {"a few bytes byte by byte", fixture::pattern(300, 5), std::vector<std::size_t>(299, 1)},
  };
  // The same contexts serve every case, and a start that was never finished.
  startDigests(&digests);
  updateDigests(&digests, cases[2].bytes.data(), 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startDigests(&digests);
    EXPECT_FALSE(digests.ready);
    std::size_t at = 0;
    for (const std::size_t size : c.pieces) {
      updateDigests(&digests, c.bytes.data() + at, size);
      at += size;
    }
    updateDigests(&digests, c.bytes.data() + at, c.bytes.size() - at);
    finishDigests(&digests);
    EXPECT_EQ(shown(digests), pythonDigests(c.bytes));
  }
}

TEST(Digest, KnownValuesOfAbc) {
  Digests digests;
  digests.list = kAll;
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  startDigests(&digests);
  updateDigests(&digests, abc, 3);
  finishDigests(&digests);
  EXPECT_EQ(shown(digests),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad 352441c2 "
            "900150983cd24fb0d6963f7d28e17f72 a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
