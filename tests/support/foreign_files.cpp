/*
 * Builds in memory the opening bytes of files in other formats, and of boot sectors, for tests
 * that tell them from disk images. foreignFile has headerOf write a format's header and then adds
 * pattern bytes up to the asked size; zip, gzip and tar instead place their member inside
 * headerOf, because checksums, sizes or records around the data have to match it. bootSector
 * writes a code stub and brings it to the sector size with zeros. Both rest on small helpers that
 * append to the buffer, so the order of the calls fixes the offset of each field.
 */
#include "foreign_files.h"

#include <cstdlib>
#include <cstring>

namespace fixture {

namespace {

// Works bit by bit, lowest bit first, with the reflected polynomial 0xEDB88320, a start of all
// ones and a final complement: the CRC-32 that ZIP and gzip store. Empty input gives 0.
std::uint32_t crc32(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Each int is cut to its low 8 bits, so a list may mix numbers and character literals.
void put(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}

// The explicit length lets a signature hold zero bytes, as "PE\0\0" does; the overload below uses
// strlen and would stop at the first one.
void text(Bytes& out, const char* s, std::size_t length) { out.insert(out.end(), s, s + length); }

void text(Bytes& out, const char* s) { text(out, s, std::strlen(s)); }

// Writes the low 16 bits of `v`, low byte first: 0x1234 becomes 34 12. Higher bits are dropped, so
// le32 passes its two halves separately.
void le16(Bytes& out, std::uint32_t v) {
  put(out, {static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF)});
}

void le32(Bytes& out, std::uint32_t v) {
  le16(out, v & 0xFFFF);
  le16(out, v >> 16);
}

// A ZIP archive of one stored member `name`.
Bytes zipOf(const std::string& name, const Bytes& data) {
  Bytes out;
  out.reserve(data.size() + 256);
  // One lambda writes both the local and the central header, so the fields they share cannot
  // disagree. Without the name the local header takes 30 bytes and the central one 46; the two
  // `central` branches add the other 16.
  const auto header = [&](bool central) {
    text(out, central ? "PK\x01\x02" : "PK\x03\x04", 4);
    if (central) le16(out, 20);     // made by
    le16(out, 20);                  // needed to extract
    le16(out, 0);                   // flags
    le16(out, 0);                   // stored
    le16(out, 0), le16(out, 0x21);  // time, date
    le32(out, crc32(data));
    // The compressed and the uncompressed size are equal because the member is stored.
    le32(out, static_cast<std::uint32_t>(data.size()));
    le32(out, static_cast<std::uint32_t>(data.size()));
    le16(out, static_cast<std::uint32_t>(name.size()));
    le16(out, 0);  // extra
    if (central) {
      // The offset is 0 because the local header opens the archive.
      le16(out, 0), le16(out, 0), le16(out, 0), le32(out, 0),
          le32(out, 0);  // comment, disk, attributes, offset
    }
    text(out, name.c_str());
  };
  header(false);
  out.insert(out.end(), data.begin(), data.end());
  // Must be taken after the data and before the central header: the end record gives it as the
  // directory's offset.
  const auto central = static_cast<std::uint32_t>(out.size());
  header(true);
  text(out, "PK\x05\x06", 4);
  le16(out, 0), le16(out, 0), le16(out, 1), le16(out, 1);
  // By now the buffer also holds 12 bytes of the end record, its signature and four 16-bit fields,
  // which are not part of the directory. For the name DISK.D88 the result is 46 + 8 = 54.
  le32(out, static_cast<std::uint32_t>(out.size() - central - 12));
  le32(out, central);
  le16(out, 0);
  return out;
}

// The header of `kind`, before the filler.
Bytes headerOf(Foreign kind, std::size_t size, std::uint32_t seed) {
  Bytes out;
  out.reserve(1024);
  switch (kind) {
    case Foreign::zip: {
      // The 8-byte name occurs twice, beside the local header, the central header and the end
      // record: 114 bytes in all. A size of 1000 leaves 886 for the data; at 114 or less the
      // member is empty and the archive still takes 114 bytes.
      const std::size_t overhead = 2 * 8 + 30 + 46 + 22;
      return zipOf("DISK.D88", pattern(size > overhead ? size - overhead : 0, seed));
    }
    case Foreign::emptyZip:
      text(out, "PK\x05\x06", 4);
      // The zeros that complete the record say no entries, an empty directory and no comment.
      out.resize(22, 0);
      return out;
    case Foreign::lzh:
      // The first byte counts the header after its first two bytes: 5 for the method, 12 for sizes
      // and time, 3 single bytes, the 8-byte name and 2 for the CRC, which makes 30.
      put(out, {22 + 8, 0});
      text(out, "-lh0-");
      le32(out, static_cast<std::uint32_t>(size)), le32(out, static_cast<std::uint32_t>(size));
      le32(out, 0x5A210000u);
      put(out, {0x20, 0x00, 8});
      text(out, "DISK.D88");
      le16(out, 0);
      return out;
    case Foreign::sevenZip:
      text(out, "7z\xBC\xAF\x27\x1C", 6);
      put(out, {0, 4});
      // The next header's offset and size are 64-bit fields, each written as a low and a high
      // half. The whole header comes to 32 bytes.
      le32(out, 0x12345678u), le32(out, 0x100), le32(out, 0), le32(out, 0x40), le32(out, 0),
          le32(out, 0x9ABCDEF0u);
      return out;
    case Foreign::rar:
      // The signature ends in a zero byte, so its length is given; strlen would count 7.
      text(out, "Rar!\x1A\x07\x01\x00", 8);
      le32(out, 0x3C1D0B33u);
      put(out, {0x0A, 0x01, 0x05, 0x06, 0x00, 0x05, 0x01, 0x01, 0x80, 0x80, 0x00});
      return out;
    case Foreign::cab:
      text(out, "MSCF", 4);
      // 0x2C is where the first file entry would start: after the 36 bytes of this header and one
      // folder entry of 8.
      le32(out, 0), le32(out, static_cast<std::uint32_t>(size)), le32(out, 0), le32(out, 0x2C),
          le32(out, 0);
      put(out, {3, 1});
      le16(out, 1), le16(out, 1), le16(out, 0), le16(out, 0x1234), le16(out, 0);
      return out;
    case Foreign::gzip: {
      // 18 is the 10-byte header and the 8-byte trailer, 5 the stored block's type byte and its
      // two length fields. A size of 100 leaves 77 bytes of data.
      const Bytes data = pattern(size > 18 + 5 ? size - 18 - 5 : 0, seed);
      put(out, {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3});
      put(out, {1});  // the last block, stored
      le16(out, static_cast<std::uint32_t>(data.size()));
      // A stored block repeats its length as the complement, which a reader compares: 77 is
      // 0x004D, so this is 0xFFB2.
      le16(out, static_cast<std::uint32_t>(~data.size() & 0xFFFF));
      out.insert(out.end(), data.begin(), data.end());
      le32(out, crc32(data));
      le32(out, static_cast<std::uint32_t>(data.size()));
      return out;
    }
    case Foreign::bzip2:
      text(out, "BZh91AY&SY");
      return out;
    case Foreign::xz:
      // The literal is split because a hex escape takes every hex digit after it; joined, the 7
      // would become part of \xFD.
      text(out,
           "\xFD"
           "7zXZ",
           5);
      put(out, {0, 0, 4});
      le32(out, 0xD6B446E6u);
      return out;
    case Foreign::zstd:
      put(out, {0x28, 0xB5, 0x2F, 0xFD, 0x24, 0x10});
      return out;
    case Foreign::tar: {
      out.resize(512, 0);
      // The three blocks set aside are the header and the two zero blocks at the end.
      const Bytes data = pattern(size > 3 * 512 ? size - 3 * 512 : 0, seed);
      char octal[16];
      std::memcpy(out.data(), "disk.d88", 8);
      std::memcpy(out.data() + 100, "0000644", 7);
      std::memcpy(out.data() + 108, "0001750", 7);
      std::memcpy(out.data() + 116, "0001750", 7);
      // Eleven octal digits, so 512 bytes of data give 00000001000. The copy leaves out the
      // terminator; the field's twelfth byte is already zero.
      std::snprintf(octal, sizeof octal, "%011lo", static_cast<unsigned long>(data.size()));
      std::memcpy(out.data() + 124, octal, 11);
      std::memcpy(out.data() + 136, "14566047023", 11);
      out[156] = '0';
      // Split so that the version digits 00 do not join the \0 into one octal escape.
      std::memcpy(out.data() + 257,
                  "ustar\0"
                  "00",
                  8);
      // The checksum is defined with its own field read as spaces, so they must be in place before
      // the sum. The data is appended only afterwards, which keeps it out of the sum.
      std::memset(out.data() + 148, ' ', 8);
      unsigned sum = 0;
      for (std::uint8_t b : out) sum += b;
      std::snprintf(octal, sizeof octal, "%06o", sum);
      // Copies six digits and the terminator; the eighth byte keeps its space. The largest sum,
      // 512 * 255, is 377000 in octal and still fits.
      std::memcpy(out.data() + 148, octal, 7);
      out.insert(out.end(), data.begin(), data.end());
      // Pads the member to a whole block, then adds the two zero blocks. A size of 2048 has 512
      // bytes of data and gives 1024 + 1024, exactly the size asked for.
      out.resize((out.size() + 511) / 512 * 512 + 1024, 0);
      return out;
    }
    case Foreign::pdf:
      text(out,
           "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R "
           ">>\nendobj\nstream\n");
      return out;
    case Foreign::png:
      // PNG numbers are big-endian, so they are spelled out here instead of going through le32.
      put(out, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13});
      text(out, "IHDR");
      put(out, {0, 0, 1, 0, 0, 0, 1, 0, 8, 6, 0, 0, 0, 0x5C, 0x72, 0xA8, 0x66});
      return out;
    case Foreign::elf:
      put(out, {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
      le16(out, 3), le16(out, 0x3E), le32(out, 1);
      // The entry point and the two table offsets are 64-bit, each written low half first. With
      // the fields below, the header comes to the 64 bytes that it states as its own size.
      le32(out, 0x1040), le32(out, 0), le32(out, 64), le32(out, 0), le32(out, 0x3A00), le32(out, 0);
      le32(out, 0), le16(out, 64), le16(out, 56), le16(out, 13), le16(out, 64), le16(out, 31),
          le16(out, 30);
      return out;
    case Foreign::pe:
      text(out, "MZ", 2);
      le16(out, 0x90), le16(out, 3), le16(out, 0), le16(out, 4), le16(out, 0), le16(out, 0xFFFF),
          le16(out, 0);
      le16(out, 0xB8);
      // Zeros up to 0x3C, the fixed place of e_lfanew; its value 0x80 must equal the length to
      // which the next resize brings the buffer.
      out.resize(0x3C, 0);
      le32(out, 0x80);
      out.resize(0x80, 0);
      text(out, "PE\0\0", 4);
      le16(out, 0x14C), le16(out, 3);
      return out;
  }
  // Reached only by a value that is none of the enumerators, since each case returns.
  return out;
}

}  // namespace

// Returns string literals, so the caller frees nothing; a value outside the enumeration gives an
// empty string.
const char* foreignName(Foreign kind) {
  switch (kind) {
    case Foreign::zip:
      return "ZIP";
    case Foreign::emptyZip:
      return "empty ZIP";
    case Foreign::lzh:
      return "LZH";
    case Foreign::sevenZip:
      return "7z";
    case Foreign::rar:
      return "RAR";
    case Foreign::cab:
      return "CAB";
    case Foreign::gzip:
      return "gzip";
    case Foreign::bzip2:
      return "bzip2";
    case Foreign::xz:
      return "xz";
    case Foreign::zstd:
      return "zstd";
    case Foreign::tar:
      return "tar";
    case Foreign::pdf:
      return "PDF";
    case Foreign::png:
      return "PNG";
    case Foreign::elf:
      return "ELF";
    case Foreign::pe:
      return "PE";
  }
  return "";
}

// The header is never cut: a size below its length returns the header alone. For emptyZip, a size
// of 100 gives the 22-byte record and 78 bytes of filler.
Bytes foreignFile(Foreign kind, std::size_t size, std::uint32_t seed) {
  Bytes out = headerOf(kind, size, seed);
  if (out.size() < size) {
    const Bytes filler = pattern(size - out.size(), seed);
    out.insert(out.end(), filler.begin(), filler.end());
  }
  return out;
}

const char* bootName(BootCode code) {
  switch (code) {
    case BootCode::x86Short:
      return "x86 EB xx 90 and a BPB";
    case BootCode::x86Near:
      return "x86 E9 xx xx";
    case BootCode::z80:
      return "Z80";
    case BootCode::m6809:
      return "6809";
    case BootCode::pc98Ipl:
      return "PC-98 IPL that reads as a header of 2.4 GB";
  }
  return "";
}

// The stubs are laid out by offset, since their opening jump and the fields a reader looks up both
// depend on it.
Bytes bootSector(BootCode code, std::size_t sectorSize) {
  Bytes out;
  out.reserve(sectorSize + 128);
  switch (code) {
    case BootCode::x86Short:
      put(out, {0xEB, 0x3C, 0x90});
      text(out, "MSDOS5.0");
      // 1024 bytes a sector, 1 a cluster, 1 reserved, 2 FATs, 192 root
      // entries, 1232 sectors, media FE, 2 a FAT, 8 a track, 2 heads.
      put(out, {0x00, 0x04, 0x01, 0x01, 0x00, 0x02, 0xC0, 0x00, 0xD0, 0x04, 0xFE, 0x02, 0x00,
                0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
      // The opening EB 3C jumps 0x3C past its own two bytes, so the code has to start at 0x3E.
      out.resize(0x3E, 0);
      put(out,
          {0xFA, 0x33, 0xC0, 0x8E, 0xD0, 0xBC, 0x00, 0x7C, 0xFB, 0x8E, 0xD8, 0xBE, 0x5E, 0x7C,
           0xAC, 0x0A, 0xC0, 0x74, 0x09, 0xB4, 0x0E, 0xCD, 0x10, 0xEB, 0xF4, 0xF4, 0xEB, 0xFD});
      text(out, "Non-System disk or disk error\r\n");
      break;
    case BootCode::x86Near:
      put(out, {0xE9, 0x2D, 0x00});
      text(out, "NEC 2.00");
      // E9 2D 00 jumps 0x2D past its three bytes, so the code has to start at 0x30.
      out.resize(0x30, 0);
      put(out, {0xFA, 0x8C, 0xC8, 0x8E, 0xD8, 0x8E, 0xC0, 0x8E, 0xD0, 0xBC, 0x00, 0x7C, 0xFB,
                0xB4, 0x06, 0xB0, 0x80, 0xBB, 0x00, 0x04, 0xB9, 0x00, 0x03, 0xBA, 0x00, 0x01,
                0xBD, 0x00, 0x00, 0xCD, 0x1B, 0x72, 0xFE, 0xEA, 0x00, 0x00, 0x00, 0x1F});
      break;
    case BootCode::z80:
      put(out, {0xF3, 0x31, 0x00, 0xF0, 0x21, 0x00, 0xC0, 0x11, 0x00, 0x01, 0x01, 0x00, 0x10, 0xCD,
                0x40, 0xC0, 0x3E, 0x01, 0xD3, 0x30, 0xDB, 0x31, 0xE6, 0x40, 0x28, 0xFA, 0x21, 0x00,
                0x80, 0x06, 0x10, 0x7E, 0xD3, 0x32, 0x23, 0x10, 0xFA, 0xC3, 0x00, 0x80, 0xC9});
      text(out, "DISK BASIC BOOT");
      break;
    case BootCode::m6809:
      put(out,
          {0x1A, 0x50, 0x10, 0xCE, 0x0F, 0x00, 0x8E, 0xFD, 0x00, 0xCC, 0x00, 0x0A, 0xED, 0x84,
           0x86, 0x0D, 0xB7, 0xFD, 0x18, 0xBD, 0xFE, 0x08, 0x25, 0xFB, 0x7E, 0x60, 0x00, 0x39});
      break;
    case BootCode::pc98Ipl:
      // As a D88 header: not write-protected, media 0x00, a disk size of
      // 0x90000000, then code whose second word is 0x1000.
      put(out, {0xEB, 0x1E, 0x90});
      text(out, "IPL1");
      // A D88 header keeps its disk size at 0x1C, so the next four bytes are read as that size,
      // and the zeros before them as the write-protect and media bytes.
      out.resize(0x1C, 0);
      put(out, {0x00, 0x00, 0x00, 0x90});
      // Lands at 0x20, the target of EB 1E and also the start of a D88 track table. The bytes 00
      // 10 00 00 at 0x24 are then its second entry.
      put(out, {0xFA, 0x33, 0xC0, 0x8E, 0x00, 0x10, 0x00, 0x00, 0xBC, 0x00, 0x7C, 0xFB, 0xB4, 0x06,
                0xCD, 0x1B, 0xEB, 0xFE});
      break;
  }
  // Pads with zeros, but also cuts a stub that is longer than `sectorSize`.
  out.resize(sectorSize, 0);
  return out;
}

// `command` enters the shell line unquoted, so it must be a plain command name. Output is
// discarded and only the exit status counts.
bool haveCommand(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace fixture
