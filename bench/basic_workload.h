// The workloads of the Disk BASIC benchmark: 64 2D disks full of files, as
// N88-BASIC, Hu-BASIC or F-BASIC volumes, with some files fragmented.
#pragma once

#include "workload.h"

namespace bench {

/// The Disk BASICs of the benchmark.
enum class BasicLayout { n88basic, hubasic, fbasic };

/// `images` 2D disks of `layout`: the D88 file, and every folder and file
/// that d88unpack -s should write, with the pieces of the file that hold each
/// file's bytes. The same bytes for the same arguments.
Workload makeBasicWorkload(BasicLayout layout, int images, std::uint32_t seed);

}  // namespace bench
