// The image files of a --many run: its operands in the order given, each
// folder among them searched for files in the byte order of their names, so
// that two runs over one tree take its files in one order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct Reporter;

/// One file of the collection.
struct CollectedFile {
  std::size_t path;  ///< where its path starts in Collection::paths
  bool named;        ///< named on the command line, not found in a folder
};

/// The files, their paths one after another (each ended by a NUL), and what
/// the search passed over.
struct Collection {
  std::string paths;
  std::vector<CollectedFile> files;
  int passedOver =
      0;           ///< entries no regular file: FIFOs, devices, links to folders, dangling links
  int unread = 0;  ///< folders that could not be read, each reported
};

/// The path of file `k` of `collection`.
inline const char* pathOf(const Collection& collection, std::size_t k) {
  return collection.paths.c_str() + collection.files[k].path;
}

/// Adds `operand` to `collection` (on Windows each path its wildcards match,
/// see expandOperand): a folder (a link to one named here is
/// followed, as the user's choice) with every regular file below it, in the
/// byte order of names at each level, its subfolders' files where their
/// names fall; a symbolic link to a folder below it is never followed; any
/// other operand as a file, whatever it is. A folder that cannot be read is
/// reported through `report` and counted.
void collect(Collection* collection, const char* operand, Reporter& report);
