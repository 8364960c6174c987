// The few file-system operations the tool makes, the same on every system.
// Paths are narrow byte strings, passed unchanged on POSIX systems. On Windows
// they are taken in the system's code page, or as UTF-8 where `utf8` is set,
// and reach the system through its wide-character interface.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

/// Creates the file `path` for binary writing, failing when anything of that
/// name exists. Null on failure; `*exists` then tells whether it was because
/// the name is taken.
std::FILE* createNewFile(const char* path, bool utf8, bool* exists);

/// Opens `path` for binary writing, creating it or truncating what is there.
std::FILE* replaceFile(const char* path, bool utf8);

/// True when the file `image` (a path in the system's own encoding) and the
/// file `path` are the same file: the same path, a hard link or a symbolic
/// link. False also when either cannot be looked up.
bool isSameFile(const char* image, const char* path, bool utf8);

/// The size of the file `path`; false when it cannot be looked up.
bool fileSize(const char* path, bool utf8, std::uintmax_t* size);

/// Creates the folder `path` and any missing parents. True when `path` is a
/// folder afterwards.
bool makeFolders(const char* path, bool utf8);

/// Sets the modification (and access) time of the open file `file` to `when`,
/// with no path to look up again; false when it cannot.
bool setModificationTime(std::FILE* file, std::time_t when);

/// Keeps the argument vector as main received it, and on Windows each
/// argument in UTF-8, converted once from the wide command line where no
/// character was lost to the code page. Does nothing elsewhere.
void rememberCommandLine(int argc, char** argv);

/// The argument `text` of the command line (a pointer main received, wherever
/// getopt_long moved it) in UTF-8: on Windows its conversion kept by
/// rememberCommandLine, `text` itself when there is none; elsewhere `text`,
/// which a UTF-8 system already gives.
const char* commandLineUtf8(const char* text);
