// One job: a run of d88unpack over one image file, with everything the run
// reads, holds and writes. Nothing of a run lives at file scope, so that two
// jobs can run at once and a run can be tested in-process.
#pragma once

#include "d88_image.h"
#include "extraction.h"
#include "listing.h"
#include "long_listing.h"
#include "options.h"
#include "shift_jis.h"
#include "volume.h"
#include "walk.h"
#include "whole_disk.h"

/// A job's buffers are fixed and sized for the largest case: the struct is
/// large (the reader's cache among them), so a run allocates its job once,
/// at its start, never on the stack. `new Job` leaves the large buffers as
/// they come, untouched until a run needs them: each is written before it is
/// read.
struct Job {
  Options options;
  D88Image image;  ///< the one reader of the job; closes the image file when the job goes

  // The image being listed: its volume, and its names as the listing shows them.
  Volume volume{};
  char diskName[decodedSize(16)]{};
  char volumeLabel[12]{};
  char shownLabel[decodedSize(12)]{};

  // The destination, opened once and held for the whole run: every file and
  // folder is opened below it; `folder` is the current disk's.
  OutputFolder folder{{}, false, kNoFolder};
  FolderHandle destination = kNoFolder;
  int destinationError = 0;

  // Standard output, as the job lists on it.
  ListingSink listing;
  LongListing longListing;

  WalkBuffers walk;
  WholeDiskBuffers whole;
};
