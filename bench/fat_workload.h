// The FAT benchmark's workload: 64 disks of 1.44 MiB, each a real FAT12
// volume made by mtools, with folders and files of mixed sizes, most of them
// with long names, some of them fragmented.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "workload.h"

namespace bench {

struct FatWorkload {
  fixture::Bytes image;                     ///< the whole D88 file
  std::vector<std::filesystem::path> raws;  ///< the raw image of each disk, as mtools made it
  /// Every folder (a name ending in a slash, no pieces) and file that
  /// d88unpack -F fat -s should write, parents first, paths below the
  /// destination ("01/Games and Saves/START.BAT"), each with its time but
  /// the disks' folders.
  std::vector<OutputFile> files;
};

/// Builds the workload in `folder` (which keeps the raw images), the same
/// volumes for the same arguments. Empty when mtools cannot be run.
FatWorkload makeFatWorkload(int images, std::uint32_t seed, const std::filesystem::path& folder);

}  // namespace bench
