// What the tool's run and the files below it share about one extraction:
// where files go, what became of each, and which entries are selected.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "messages.h"
#include "options.h"
#include "volume_entry.h"

/// What became of one entry's file.
enum class Extraction {
  written,      ///< its bytes went where the run sends them
  notRead,      ///< nothing could be read (size 0, start unreadable): no file touched
  notInFolder,  ///< the name names no file in the folder: no file touched
  kept,         ///< -n: a file of that name exists and was left as it is
  writeFailed,  ///< the file could not be created, written or closed, or is the image
  listed,       ///< -l: listed only, nothing read
  skipped,      ///< not written: it would take the run's output past its budget
  tested,       ///< -t: its bytes were read as for a file, then dropped
};

/// What a run may write, files, standard output and whole disks together:
/// twice the bytes of the file it reads, so that no image, however its
/// structures overlap or claim sectors it lacks, multiplies them. A sound
/// file never comes near it. Outputs that would pass it are not written.
struct OutputBudget {
  std::uint64_t limit;
  std::uint64_t spent;  ///< bytes written so far
  std::uint64_t files;  ///< files and whole disks written into the destination so far
};

/// The budget of a run that reads a file of `fileSize` bytes.
inline OutputBudget budgetFor(std::uint64_t fileSize) { return OutputBudget{2 * fileSize, 0, 0}; }

/// True when `bytes` more still fit in `budget`.
inline bool fitsBudget(const OutputBudget& budget, std::uint64_t bytes) {
  return budget.spent <= budget.limit && bytes <= budget.limit - budget.spent;
}

/// The image file being read, as the guard against writing over it knows it.
struct ImageFile {
  const char* path;       ///< null for an image read from standard input
  std::uintmax_t size;    ///< kUnknownSize when it could not be read
  FileIdentity identity;  ///< which file it is, where the system tells it
};
constexpr std::uintmax_t kUnknownSize = UINTMAX_MAX;

/// The folder that receives an image's files: a path prefix ("" for the
/// current folder, else ending in a slash) that messages name it by, whether
/// it could be made, and the folder itself, held while files go into it.
constexpr int kFolderPathSize = kMaxDirectoryLength + 8;
/// Room for the path of an entry below that folder: folders nest at most
/// kMaxFolderDepth deep, each name a stored one decoded with -u (three bytes
/// a byte) or a FAT long name in UTF-8, whichever is longer.
constexpr int kMaxShownComponent = 3 * (kMaxComponentSize - 1) > kMaxLongNameSize - 1
                                       ? 3 * (kMaxComponentSize - 1)
                                       : kMaxLongNameSize - 1;
constexpr int kMaxEntryPathSize = (kMaxFolderDepth + 1) * (kMaxShownComponent + 1) + 1;
/// Room for the destination, a disk's folder and the longest path below it.
constexpr int kOutputPathSize = kFolderPathSize + kMaxEntryPathSize;
struct OutputFolder {
  char path[kFolderPathSize];
  bool usable;
  FolderHandle handle;  ///< kNoFolder when not usable, or where nothing is written
};

/// The NAME patterns of a run. The patterns that have matched an entry are
/// moved to the front, keeping their order, so that those that never matched
/// stay in the order given: patterns[matched..count).
struct NameSelection {
  char** patterns;
  int count;
  int matched;
};

class D88Image;
struct WalkBuffers;
struct WholeDiskBuffers;
struct ListingSink;
struct LongListing;
struct Digests;
struct DiskOutcome;

/// The parts of its job that a run's walk and its whole disks use: its
/// reader and the room they write through (see Job, whose roomOf gives them).
struct JobRoom {
  D88Image* image;
  WalkBuffers* walk;
  WholeDiskBuffers* whole;
  ListingSink* listing;
  LongListing* longListing;
  char* outputPath;      ///< kOutputPathSize bytes: the path of the file being written
  Digests* digests;      ///< --checksum: the digests of the entry or disk being read
  Reporter* report;      ///< what the job reports through
  DiskOutcome* outcome;  ///< what became of the disk being read
};

/// What the walk over an image does with each entry, made once per run.
struct Extractor {
  Sink sink;
  bool noClobber;
  ImageFile image;
  NameSelection* names;   ///< no pattern: every entry is selected
  bool utf8;              ///< -u: names decoded into UTF-8, paths and patterns in UTF-8
  bool json;              ///< --json: JSON lines instead of the listing
  bool longListing;       ///< -L: the long listing instead of the lines scripts read
  DiskNaming diskNaming;  ///< how reports about entries name their disk
  bool text;              ///< --text: BASIC programs as listings, ASCII files as text
  OutputBudget* budget;   ///< what the run may still write
  JobRoom room;           ///< its job's reader and buffers
};
