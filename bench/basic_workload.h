// The workloads of the Disk BASIC benchmark: 64 2D disks full of files, as
// N88-BASIC, Hu-BASIC or F-BASIC volumes, with some files fragmented.
#pragma once

#include "workload.h"

namespace bench {

/// The Disk BASICs of the benchmark.
enum class BasicLayout { n88basic, hubasic, fbasic };

/// `images` 2D disks of `layout`: the D88 file, and every folder and file
/// that d88unpack -s should write, with the pieces of the file that hold each
/// file's bytes. The same bytes for the same arguments. With `programs` every
/// N88-BASIC or Hu-BASIC file is a tokenized program (attribute 0x80, mode
/// 0x02) of lines of every kind of token and constant, as --text lists it.
Workload makeBasicWorkload(BasicLayout layout, int images, std::uint32_t seed,
                           bool programs = false);

}  // namespace bench
