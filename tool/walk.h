// The one walk over an image's entries, whatever its file system: selection,
// the listing, the files and their folders, and the reports.
#pragma once

#include "extraction.h"
#include "volume.h"

/// True when `name` is selected: there are no patterns, or one matches it.
/// With `utf8` the patterns and `name` are taken as UTF-8.
bool selectsName(NameSelection* names, const char* name, bool utf8);

/// Walks every entry of `volume` (mounted on the current image, number
/// `disk`), lists each selected one by its path (a folder with a trailing
/// slash), recreates the folders below `folder` and sends each selected
/// file's bytes where `run` sends them. Reports each file or folder that was
/// damaged or could not be written; returns false when there was any.
bool listAndExtractVolume(const Extractor& run, const OutputFolder& folder, int disk,
                          Volume& volume);
