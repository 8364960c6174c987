// The one walk over an image's entries, whatever its file system: selection,
// the listing, the files and their folders, and the reports.
#pragma once

#include <cstdint>
#include <ctime>

#include "basic_text.h"
#include "extraction.h"
#include "shift_jis.h"
#include "volume.h"
#include "written_names.h"

/// One folder of the walk, as the destination knows it.
struct WalkLevel {
  int pathLength;           ///< its path with a trailing slash; 0 for the root
  int columns;              ///< display columns of that path
  bool made;                ///< its folder exists in the destination
  bool failed;              ///< its folder could not be made: its files are not written
  bool selected;            ///< a NAME selected it: everything below it is selected, as tar does
  bool created;             ///< this run created its folder
  std::uint64_t longNames;  ///< bit k: component k of its path is a long name
  std::time_t time;         ///< its entry's modification time; -1 for none
  FolderHandle handle;      ///< its folder while the walk is in it (the root's is the run's)
  bool pathsTooLong;        ///< an entry's path in it was too long, and was reported
};

/// --text: the listing of several pieces, written at once, as a file's bytes are.
constexpr int kWalkTextSize = 4 * kTextRoom;

/// What the walk holds of a job: its folders, the current entry's paths and
/// the buffers its bytes pass through, fixed and sized for the largest case.
struct WalkBuffers {
  WalkLevel levels[kMaxFolderDepth + 1];
  char entryPath[kMaxEntryPathSize];                 ///< the current entry's path, below the folder
  char decoded[decodedSize(kMaxComponentSize - 1)];  ///< its name in UTF-8, with -u
  alignas(64) std::uint8_t copyBuffer[kPieceSize];   ///< file data passes through here
  /// A path converted whole to UTF-8: the folder and every name may triple.
  char utf8Path[3 * (kFolderPathSize + kMaxEntryPathSize)];
  char textPath[kMaxEntryPathSize + 4];  ///< --text: the entry's path with ".txt"
  char textBuffer[kWalkTextSize];
  BasicText basicText;
  /// The current entry's path of short names, for a path that holds a long
  /// name: a NAME matches it by either name, as mtools does. Level k's
  /// folder's short path, with its trailing slash, is its first
  /// shortLengths[k] bytes.
  char shortPath[kMaxEntryPathSize];
  int shortLengths[kMaxFolderDepth + 1];
  char mixedPath[kMaxEntryPathSize];  ///< a path of long and short names, to match
  WrittenNames writtenNames;  ///< the files of the run, to tell one that replaces another disk's
  bool writtenNamesEmptied = false;  ///< the table is emptied when the run first needs it
};

/// True when `name` is selected: there are no patterns, or one matches it.
/// With `utf8` the patterns and `name` are taken as UTF-8.
bool selectsName(NameSelection* names, const char* name, bool utf8);

/// Walks every entry of `volume` (mounted on the current image, number
/// `disk`), lists each selected one by its path (a folder with a trailing
/// slash), recreates the folders below `folder` and sends each selected
/// file's bytes where `run` sends them, through its job's walk buffers. Reports each file or folder
/// that was damaged or could not be written; returns false when there was any.
bool listAndExtractVolume(const Extractor& run, const OutputFolder& folder, int disk,
                          Volume& volume);
