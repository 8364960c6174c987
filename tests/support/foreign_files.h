// Files that are no disk image, as their formats begin: archives, compressed
// files, documents, executables, and boot sectors for headerless disks. Each
// holds the signature and the first fields a reader of its format checks,
// then filler, so that the tests can tell them from disk images.
#pragma once

#include <cstddef>
#include <string>

#include "d88_builder.h"

namespace fixture {

enum class Foreign {
  zip,       ///< one stored member, its central directory and end record
  emptyZip,  ///< the 22-byte end record of an archive of no member
  lzh,       ///< a level-0 header of method -lh0-, then its member
  sevenZip,  ///< the signature header
  rar,       ///< the RAR 5 signature and a main header
  cab,       ///< a cabinet header of version 1.3
  gzip,      ///< a deflate member of one stored block, its CRC and size
  bzip2,     ///< "BZh9" and a block's magic
  xz,        ///< the stream header
  zstd,      ///< a frame's magic and header
  tar,       ///< a ustar header, its member and the two zero blocks
  pdf,       ///< a PDF header and an object
  png,       ///< the signature and an IHDR chunk
  elf,       ///< an ELF header of x86-64
  pe,        ///< an MZ header whose e_lfanew leads to "PE\0\0"
};

/// The name a test gives `kind`, as "ZIP" or "PE".
const char* foreignName(Foreign kind);

/// A file of `kind` of `size` bytes (at least its header's), filled past its
/// header with bytes that depend on `seed`.
Bytes foreignFile(Foreign kind, std::size_t size, std::uint32_t seed = 1);

/// The first sector of a headerless disk, as a system's boot loader starts.
enum class BootCode {
  x86Short,  ///< EB xx 90, an OEM name and a BPB, then x86 code (MS-DOS, PC-98 DOS)
  x86Near,   ///< E9 xx xx, then x86 code of no BPB
  z80,       ///< Z80 code (PC-8801, X1, MSX loaders)
  m6809,     ///< 6809 code (FM-7)
  pc98Ipl,   ///< EB xx 90 "IPL1", whose bytes read as a D88 header claiming
             ///< 2.4 GB whose table leads to an empty sector at 0x1000
};

/// The name a test gives `code`.
const char* bootName(BootCode code);

/// A boot sector of `code` of `sectorSize` bytes: its code, then zeros.
Bytes bootSector(BootCode code, std::size_t sectorSize);

/// True when the shell finds `command` (such as zip, gzip, xz).
bool haveCommand(const std::string& command);

}  // namespace fixture
