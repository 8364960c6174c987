// d88pack's run: makes or changes one image as its options say.
#pragma once

#include "pack_job.h"

/// The container a new IMAGE gets from its extension (.d88 .d77 D88, .fdi
/// FDI, .hdm .img .2d .tfd .xdf headerless); Container::none for another.
Container containerOfName(const char* image);

/// Runs the job; its exit status: 0 when IMAGE was written, 1 otherwise.
int runPack(PackJob& job);
