// The few file-system operations the tool makes, the same on every system.
// Paths are narrow byte strings, passed unchanged on POSIX systems. On Windows
// they are taken in the system's code page, or as UTF-8 where `utf8` is set,
// and reach the system through its wide-character interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

/// Which file a path or an open file is, so that two names of one file (the
/// same path, a hard link, a symbolic link) are known as one. On Windows no
/// identity is known.
struct FileIdentity {
  bool known;
  std::uint64_t device;
  std::uint64_t inode;
};

/// The identity of the open file `fd`; not known when it is no regular file.
FileIdentity identityOf(int fd);

/// How openOutput found the name it opened.
enum class Opened {
  created,   ///< nothing was there: a new file
  existing,  ///< a regular file with no other link, to be overwritten in place
  kept,      ///< `keepExisting`, and something is there: nothing opened
  image,     ///< the name reaches the image file: nothing opened
  failed,    ///< it cannot be written (a folder of that name, no permission, ...)
};

/// Opens `path` for writing a new version of it, never through a symbolic
/// link and never waiting on a FIFO: a new file is created; an existing
/// regular file with a single link is opened as it is (its old size in
/// `*oldSize`, for the caller to cut after writing); a symbolic link, FIFO,
/// device, socket or file with other hard links is removed and a new file
/// created in its place. The image file (`image`), under whatever name, is
/// never opened. `*fd` receives the open file on created and existing.
Opened openOutput(const char* path, bool utf8, bool keepExisting, const FileIdentity& image,
                  const char* imagePath, int* fd, std::uint64_t* oldSize);

/// Writes all `size` bytes to `fd`; false when it cannot.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size);

/// Cuts the open file `fd` to `size` bytes.
bool cutFile(int fd, std::uint64_t size);

/// Closes `fd`; false when the system reports a failure (some file systems
/// report a failed write only then).
bool closeFile(int fd);

/// Removes the file `path`.
bool removeFile(const char* path, bool utf8);

/// The size of the file `path`; false when it cannot be looked up.
bool fileSize(const char* path, bool utf8, std::uintmax_t* size);

/// Creates the folder `path` and any missing parents, following links as the
/// user's own destination may. True when `path` is a folder afterwards.
bool makeFolders(const char* path, bool utf8);

/// Creates the folder `path`, whose parent is a folder; true when it is a
/// folder afterwards, `*created` (when given) when this call made it. A
/// symbolic link or anything else of that name is never followed: it is a
/// failure.
bool makeFolderBelow(const char* path, bool utf8, bool* created = nullptr);

/// Sets the modification (and access) time of the folder `path` to `when`,
/// never through a symbolic link of that name; false when it cannot.
bool setFolderTime(const char* path, bool utf8, std::time_t when);

/// True where the system takes a whole path in one encoding, so that a path
/// holding UTF-8 names beside names in the code page must be converted to
/// UTF-8 whole: on Windows. Elsewhere a path is bytes.
#ifdef _WIN32
constexpr bool kPathsInOneEncoding = true;
#else
constexpr bool kPathsInOneEncoding = false;
#endif

/// Writes the `length` bytes of `text`, in the system's code page, into `out`
/// (`capacity` bytes, at least 1) in UTF-8, NUL-terminated; returns the bytes
/// written. Where paths are bytes, `text` is copied as it is.
int codePageToUtf8(const char* text, int length, char* out, int capacity);

/// True when `fd` is a terminal.
bool isTerminal(int fd);

/// Sets the modification (and access) time of the open file `fd` to `when`;
/// false when it cannot.
bool setModificationTime(int fd, std::time_t when);

/// Keeps the argument vector as main received it, and on Windows each
/// argument in UTF-8, converted once from the wide command line where no
/// character was lost to the code page. Does nothing elsewhere.
void rememberCommandLine(int argc, char** argv);

/// The argument `text` of the command line (a pointer main received, wherever
/// getopt_long moved it) in UTF-8: on Windows its conversion kept by
/// rememberCommandLine, `text` itself when there is none; elsewhere `text`,
/// which a UTF-8 system already gives.
const char* commandLineUtf8(const char* text);
