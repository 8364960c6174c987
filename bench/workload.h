// The benchmark's workload: 64 full two-sided disks of 80 cylinders, each with
// a full directory of 112 files that fill the disk, every name distinct.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "d88_builder.h"

namespace bench {

/// Where one piece of an output file lies in the workload file.
struct Piece {
  std::size_t offset;
  std::size_t length;
};

struct OutputFile {
  std::string name;
  std::vector<Piece> pieces;   ///< in file order; their lengths sum to the file size
  std::int64_t modified = -1;  ///< the modification time to set, in seconds since 1970; -1 for none
};

struct Workload {
  fixture::Bytes image;                ///< the whole D88 file
  std::vector<std::size_t> imageEnds;  ///< byte length of the first 1, 2, ... images
  std::vector<OutputFile> files;       ///< every file d88unpack should write, in order
};

/// The workload for `images` disks, the same bytes for the same arguments.
Workload makeWorkload(int images, std::uint32_t seed);

/// The bytes of `file`, gathered from its pieces in `image`.
fixture::Bytes bytesOf(const fixture::Bytes& image, const OutputFile& file);

/// True when `folder` holds exactly `files` and nothing else: each folder (a
/// name ending in a slash), and each file byte for byte as its pieces of
/// `image` give it, with its modification time when it has one. Prints the
/// first difference.
bool sameFiles(const fixture::Bytes& image, const std::vector<OutputFile>& files,
               const std::filesystem::path& folder);

/// Writes the floor's layout file for `files`: per file its NUL-terminated
/// name, its 64-bit modification time (-1 for none), a 32-bit piece count,
/// then per piece a 64-bit offset and a 32-bit length, in host byte order.
void writeLayout(const std::vector<OutputFile>& files, const std::filesystem::path& layout);

}  // namespace bench
