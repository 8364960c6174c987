// The FILEs of the command line as the run stores them: each file's bytes
// read, each folder's tree walked, each name encoded for the volume.
#pragma once

#include "pack_job.h"
#include "writer_registry.h"

/// Gathers the items of every argument after IMAGE into the job: FILE (under
/// its own last component), FILE=NAME (under NAME, where FILE=NAME itself
/// names no file), a folder with its tree (folders first, then their
/// entries, in the order of their names' bytes), or with --delete a NAME.
/// Reports what it refuses on standard error; false then.
bool gatherItems(PackJob& job, const WriterRow& writer, const char* layoutName);
