// Whole disks out: each selected image as a raw sector image, as a D88 file
// of its own, or as the map of its sector records.
#pragma once

#include <cstdint>

#include "extraction.h"

/// Makes what `whole` asks of the current image, number `disk`, of an image
/// file of `fileSize` bytes: lists it, and sends the raw image (NN.img) or
/// the single-disk file (NN.d88) where `run` sends files, below `folder`; or
/// prints its sector map. Reports a disk that is damaged, is no disk of one
/// geometry, or could not be written; returns false when there was any.
bool writeWholeDisk(const Extractor& run, const OutputFolder& folder, int disk, WholeDisk whole,
                    std::uint64_t fileSize);
