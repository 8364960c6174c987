// The workloads of the Disk BASIC benchmark: 64 2D disks full of files, as
// N88-BASIC volumes and as Hu-BASIC volumes, with some files fragmented.
#pragma once

#include "workload.h"

namespace bench {

/// 64 N88-BASIC 2D disks (or Hu-BASIC ones with `hubasic`): the D88 file, and
/// every folder and file that d88unpack -s should write, with the pieces of
/// the file that hold each file's bytes. The same bytes for the same arguments.
Workload makeBasicWorkload(bool hubasic, int images, std::uint32_t seed);

}  // namespace bench
