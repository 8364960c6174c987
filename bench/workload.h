// The benchmark's workload: 64 full two-sided disks of 80 cylinders, each with
// a full directory of 112 files that fill the disk, every name distinct.
#pragma once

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
  std::vector<Piece> pieces;  ///< in file order; their lengths sum to the file size
};

struct Workload {
  fixture::Bytes image;                 ///< the whole D88 file
  std::vector<std::size_t> imageEnds;   ///< byte length of the first 1, 2, ... images
  std::vector<OutputFile> files;        ///< every file d88unpack should write, in order
};

/// The workload for `images` disks, the same bytes for the same arguments.
Workload makeWorkload(int images, std::uint32_t seed);

}  // namespace bench
