#include "signature.h"

#include <cstring>

namespace signature {

namespace {

struct Signature {
  Archive archive;
  std::int32_t offset;
  const char* bytes;
  std::int32_t length;
};

// Each archive's magic bytes, as its format fixes them.
constexpr Signature kSignatures[] = {
    {Archive::zip, 0, "PK\x03\x04", 4},  // a local file header
    {Archive::zip, 0, "PK\x05\x06", 4},  // the end record of an empty archive
    {Archive::zip, 0, "PK\x07\x08", 4},  // a split archive's first part
    {Archive::sevenZip, 0, "7z\xBC\xAF\x27\x1C", 6},
    {Archive::rar, 0, "Rar!\x1A\x07", 6},  // RAR 4 and 5
    {Archive::cab, 0, "MSCF\0\0\0\0", 8},
    {Archive::gzip, 0, "\x1F\x8B\x08", 3},  // deflate, the only method
    {Archive::xz, 0,
     "\xFD"
     "7zXZ\0",
     6},
    {Archive::zstd, 0, "\x28\xB5\x2F\xFD", 4},
    {Archive::tar, 257, "ustar", 5},  // POSIX "ustar\0" and GNU "ustar  "
};

}  // namespace

Archive archiveOf(const std::uint8_t* head, std::int32_t available) {
  for (const Signature& s : kSignatures) {
    if (available >= s.offset + s.length &&
        std::memcmp(head + s.offset, s.bytes, static_cast<std::size_t>(s.length)) == 0) {
      return s.archive;
    }
  }
  // bzip2: "BZh" and the block size, 1 to 9.
  if (available >= 4 && head[0] == 'B' && head[1] == 'Z' && head[2] == 'h' && head[3] >= '1' &&
      head[3] <= '9') {
    return Archive::bzip2;
  }
  // LZH: a header's method "-lh?-" or "-lz?-" after its size and checksum.
  if (available >= 7 && head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z') &&
      head[6] == '-') {
    return Archive::lzh;
  }
  return Archive::none;
}

}  // namespace signature
