// Listing and extraction of every file and folder of a FAT12 volume.
#pragma once

#include "extract.h"
#include "fat_volume.h"

/// Walks the root directory of `volume` (on the current image, number `disk`)
/// and every folder below it, at most kMaxFolderDepth deep, lists each
/// selected file and folder by its path (a folder with a trailing slash),
/// recreates the folders below `folder` and extracts each file from its
/// cluster chain, setting its modification time from the entry. A chain that
/// loops or runs into a free, reserved or out-of-range cluster ends its file
/// there, the rest of its size zeros, and the file is reported as damaged; a
/// folder met a second time (one that contains itself or an ancestor) is not
/// entered again. Returns false when any file was damaged or not written.
bool listAndExtractFat(const Extractor& run, const OutputFolder& folder, int disk,
                       const FatVolume& volume);
