// The sample image kept in examples/sample.d88.
#pragma once

#include "d88_builder.h"

namespace fixture {

/// Two small disks with a handful of files: one runs from side 0 to side 1 of
/// a cylinder, one from cylinder 0 into cylinder 1.
Bytes sampleImage();

}  // namespace fixture
