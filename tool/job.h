// One job: a run of d88unpack over one image file, with what the run reads,
// holds and writes. Functions take the job, or the part of it they need,
// rather than state at file scope, so that a run can be tested in-process and
// jobs can run side by side, each on its own streams. What the process
// chooses once before any job (the messages' language and style, how standard
// error shows names) is its MessageSettings, which every job points to.
#pragma once

#include <cstdio>

#include "bounded_output.h"
#include "d88_image.h"
#include "digest.h"
#include "disk_outcome.h"
#include "extraction.h"
#include "listing.h"
#include "long_listing.h"
#include "messages.h"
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
  D88Image image;         ///< the one reader of the job; closes the image file when the job goes
  NameSelection names{};  ///< the NAME patterns, those that matched first
  OutputBudget budget{};  ///< what the job may still write (see budgetFor)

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
  char outputPath[kOutputPathSize];  ///< the path of the file being written (see pathIn)
  /// --many: the image file's own folder below the destination, never
  /// followed through a link; null for the destination itself.
  const char* fileFolder = nullptr;
  bool fileFolderOpen = false;  ///< the file's folder was opened (or failed): `destination` is it
  int disksRead = 0;            ///< the images of the file the run selected and read
  int imageCount = 0;           ///< the images the file holds
  /// --many: a -d item or NAME that selects nothing of this file is no
  /// failure of its own; the run tells those that select nothing of any.
  bool acrossFiles = false;
  /// --many, for a file found in a folder: an archive that holds no disk
  /// image is passed over, no failure (`heldNoImage` then tells so).
  bool noImageIsQuiet = false;
  bool heldNoImage = false;
  /// --many: the listing's line naming the file, printed before its first
  /// disk; null once printed, and where none is.
  const char* fileLine = nullptr;

  // The job's standard output and standard error (the process's, unless
  // given others), as it lists and reports on them within its bound.
  OutputSink output;
  Reporter report;
  ListingSink listing;
  LongListing longListing;

  WalkBuffers walk;
  WholeDiskBuffers whole;
  Digests digests;        ///< --checksum's, their contexts made once for the job
  DiskOutcome outcome{};  ///< what became of the disk being read, told once
};

/// Makes `job` report as `messages` say (the run's, which outlive it) and
/// write its listing and messages to `out` and `err`: what a program does
/// once, before it reads its command line.
inline void connectJob(Job& job, const MessageSettings& messages, std::FILE* out = stdout,
                       std::FILE* err = stderr) {
  job.output.out = out;
  job.output.err = err;
  job.report.output = &job.output;
  job.report.settings = &messages;
  job.listing.output = &job.output;
}

/// The parts of `job` that its runs' walks and whole disks use.
inline JobRoom roomOf(Job& job) {
  return JobRoom{&job.image,     &job.walk,    &job.whole,  &job.listing, &job.longListing,
                 job.outputPath, &job.digests, &job.report, &job.outcome};
}
