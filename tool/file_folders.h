// The folder of each image file of a --many run below the destination: named
// after the file, and never the same for two files of the run.
#pragma once

#include <map>
#include <set>
#include <string>

/// The names given so far; on systems whose names ignore case, kept in lower case.
struct FileFolders {
  std::set<std::string> taken;
  /// Per stem (as `taken` keys it), the first number not yet tried: every one
  /// below it is taken, so many files of one name are numbered in linear time.
  std::map<std::string, unsigned long> nextNumber;
  std::string name;  ///< the last name given
};

/// The folder name for the image file at `path`, given once per file in the
/// run's order: its name without its extension (`games/alpha.d88`: `alpha`);
/// where that is taken or no safe name, the file's whole name (`alpha.d88`);
/// then the name without its extension and the first free number from 2
/// (`alpha-2`, `alpha-3`). A leading dot starts no extension (`.d88` stays
/// `.d88`). Each candidate has its bytes that no file name may hold here
/// (\ and :, on Windows also the controls and < > " | ? *) as `_`, and is
/// passed over where the unsafe-name rules still refuse it (., .., a Windows
/// device name). The name lives in `folders` until the next call.
const char* folderFor(FileFolders* folders, const char* path);
