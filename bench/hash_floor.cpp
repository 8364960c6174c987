// The library's own hashing of the bytes d88unpack --checksum=sha256 hashes:
// maps the workload file and hashes each piece run that a layout file names
// (bench_floor's layout: each file, then each disk) with libcrypto's SHA-256,
// one context reused, printing nothing but a line of its count.
//
// Usage: bench_hash_floor WORKLOAD.d88 LAYOUT
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_hash_floor WORKLOAD.d88 LAYOUT\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return 1;
  const auto* image = static_cast<const std::uint8_t*>(mapped);
  std::FILE* layout = std::fopen(argv[2], "rb");
  if (layout == nullptr) return 1;
  std::vector<char> text;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, layout)) > 0;)
    text.insert(text.end(), buffer, buffer + got);
  std::fclose(layout);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned char all = 0;  // so that no digest goes unused
  long files = 0;
  for (std::size_t at = 0; at < text.size();) {
    at += std::strlen(text.data() + at) + 1 + 8;  // the name and the time
    std::uint32_t count = 0;
    std::memcpy(&count, text.data() + at, 4);
    at += 4;
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    for (std::uint32_t k = 0; k < count; ++k, at += 12) {
      std::uint64_t offset = 0;
      std::uint32_t length = 0;
      std::memcpy(&offset, text.data() + at, 8);
      std::memcpy(&length, text.data() + at + 8, 4);
      EVP_DigestUpdate(context, image + offset, length);
    }
    unsigned int digestSize = 0;
    EVP_DigestFinal_ex(context, digest, &digestSize);
    all = static_cast<unsigned char>(all ^ digest[0]);
    ++files;
  }
  EVP_MD_CTX_free(context);
  std::printf("%ld digests (%02x)\n", files, all);
  return 0;
}
