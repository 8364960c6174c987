// One run of d88unpack over an image file, as the options ask.
#pragma once

struct Job;
struct Options;
struct Reporter;

/// Runs `job` as its options ask: opens the image, walks its selected images in file order, lists
/// and extracts their entries, reports what failed on standard error, and returns the exit status:
/// 0 when everything selected was listed and written, 1 when the image could not be opened, a file
/// or folder could not be written, a NAME matched nothing, standard output failed, or the listing
/// was cut at its bound (see listingBound).
int runImageFile(Job& job);

/// Reports each number or range of -d that selects none of the first `count`
/// images; true when there was one.
bool reportDisksNotIn(Reporter& report, const Options& options, int count);
