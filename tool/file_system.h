// The few file-system operations the tool makes, the same on every system.
// Paths are narrow byte strings, passed unchanged on POSIX systems and taken
// in the system's code page on Windows.
#pragma once

#include <cstdint>
#include <cstdio>

/// Creates the file `path` for binary writing, failing when anything of that
/// name exists. Null on failure; `*exists` then tells whether it was because
/// the name is taken.
std::FILE* createNewFile(const char* path, bool* exists);

/// Opens `path` for binary writing, creating it or truncating what is there.
std::FILE* replaceFile(const char* path);

/// True when `a` and `b` name the same file (the same path, a hard link or a
/// symbolic link); false also when either cannot be looked up.
bool isSameFile(const char* a, const char* b);

/// The size of the file `path`; false when it cannot be looked up.
bool fileSize(const char* path, std::uintmax_t* size);

/// Creates the folder `path` and any missing parents. True when `path` is a
/// folder afterwards.
bool makeFolders(const char* path);
