// A --many run: every image file of the operands, each into a folder of its
// own below the destination, then a summary.
#pragma once

struct Job;

/// Runs the operands of `jobs[0]->options` (--many): their image files in the
/// collection's order (see collect), each by runImageFile into the folder
/// folderFor names below the destination, its listing led by a line naming
/// it; files found in folders that hold no disk image are skipped, a named
/// one is a failure. Tells the summary on standard error (reportManyTally)
/// and returns 1 when anything failed, else 0. With `jobCount` above 1, so
/// many jobs read files at once on threads of their own (-j), the output
/// byte for byte that of one.
int runMany(Job* const* jobs, int jobCount);
