// The host: what the tool asks of the machine it runs on (its files and
// folders, signals, terminal, console and command line), the same on every
// system. host/posix.cpp and host/windows.cpp implement it, the build taking
// the one of its system, and host/common.cpp what the two share; where the
// systems differ by a constant, the constant is here.
// Paths are narrow byte strings, passed unchanged on POSIX systems. On Windows
// they are taken in the system's code page, or as UTF-8 where `utf8` is set,
// and reach the system through its wide-character interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

// Paths and names: what differs from one system to another.

/// True where the system takes a whole path in one encoding, so that a path
/// holding UTF-8 names beside names in the code page must be converted to
/// UTF-8 whole: on Windows. Elsewhere a path is bytes.
#ifdef _WIN32
constexpr bool kPathsInOneEncoding = true;
#else
constexpr bool kPathsInOneEncoding = false;
#endif

/// True where a backslash ends a folder's name in a path as a slash does: on
/// Windows. Elsewhere a backslash is an ordinary byte of a name.
#ifdef _WIN32
constexpr bool kBackslashSeparates = true;
#else
constexpr bool kBackslashSeparates = false;
#endif

/// True where the system's names ignore ASCII case: Windows, macOS.
#if defined(_WIN32) || defined(__APPLE__)
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

/// True where the system refuses names that Windows refuses (see
/// isRefusedByWindows): on Windows.
#ifdef _WIN32
constexpr bool kRefusesWindowsNames = true;
#else
constexpr bool kRefusesWindowsNames = false;
#endif

/// Writes the `length` bytes of `text`, in the system's code page, into `out`
/// (`capacity` bytes, at least 1) in UTF-8, NUL-terminated; returns the bytes
/// written. Where paths are bytes, `text` is copied as it is.
int codePageToUtf8(const char* text, int length, char* out, int capacity);

/// The size of the file `path`; false when it cannot be looked up.
bool fileSize(const char* path, bool utf8, std::uintmax_t* size);

/// True when `path` names a folder, links followed.
bool isFolder(const char* path);

/// True when `path` (`utf8` as for fileSize) names a folder, links followed.
bool isFolderPath(const char* path, bool utf8);

/// What readSource found at a path.
struct SourceRead {
  bool opened;           ///< false: it cannot be opened (errno tells why)
  bool folder;           ///< a folder: nothing was read
  bool special;          ///< in a folder, neither a file nor a folder: nothing was read
  bool failed;           ///< a read failed (errno tells why)
  bool more;             ///< the file holds more than the room given
  bool timed;            ///< `modified` is known
  std::time_t modified;  ///< its modification time
  std::size_t size;      ///< the bytes read
  std::uint64_t device;  ///< with `inode`, the file's identity where `identified`
  std::uint64_t inode;
  bool identified;
};

/// Opens `path` (`utf8` as for fileSize, links followed) and, unless it is a
/// folder, reads it whole into `dest`, at most `room` bytes: one open and one
/// status call for its kind, time and identity, for a packer that reads many
/// files. The file is closed again in every case. A path found `inFolder` is
/// read only if it is a file: a FIFO, a device or a socket there would block
/// or never end, where one named on the command line is the user's choice.
SourceRead readSource(const char* path, bool utf8, bool inFolder, std::uint8_t* dest,
                      std::size_t room);

/// Calls `each` with the name of every entry of the folder `path` but "."
/// and "..", in the order the system gives them (on Windows in UTF-8 where
/// `utf8`); `each` returning false stops the listing. False when the folder
/// cannot be read or `each` stopped it.
bool listFolder(const char* path, bool utf8, bool (*each)(void* context, const char* name),
                void* context);

/// Puts the path of the running program into `out` (`capacity` bytes), with
/// no NUL after it, and returns its length; 0 or less where the system does
/// not tell it (Linux tells it through /proc, Windows is not asked).
long programPath(char* out, std::size_t capacity);

// Folders searched for image files (--many).

/// What an entry of a searched folder is.
enum class FolderItem : std::uint8_t {
  file,          ///< a regular file, or a symbolic link to one
  folder,        ///< a folder itself, no link
  linkedFolder,  ///< a symbolic link to a folder (on Windows any reparse point): never entered
  other,         ///< anything else: a FIFO, a device, a socket, a dangling link
};

/// Calls `visit` with the name of each entry of the folder `path` but "."
/// and "..", and what it is, in the order the system gives them; on Windows
/// names are in the system's code page, as image paths are opened. False when
/// the folder cannot be read (errno tells why).
bool readFolder(const char* path, void (*visit)(void* context, const char* name, FolderItem item),
                void* context);

// The image file.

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

/// Calls `visit` with each path that the operand `path` of --many names. On
/// Windows, whose shells leave wildcards to the program, a `path` with `*`
/// or `?` names every file and folder its last component matches (the
/// system's own matching), in the byte order of their names, or `path`
/// itself where none matches; elsewhere the shell has expanded them
/// already: `path` itself.
void expandOperand(const char* path, void (*visit)(void* context, const char* path), void* context);

/// True when descriptors `a` and `b` are open on one file, pipe or device
/// (standard output and error sent to one log, as by 2>&1); on Windows never.
bool sameOpenFile(int a, int b);

/// The image file that `path` names. On Windows, whose shells leave wildcards
/// to the program and whose file names hold no `*` or `?`, a `path` with them
/// names the one file its last component matches (the system's own matching,
/// folders passed over): `*several` is set where it matches more than one,
/// and a `path` that matches none is kept, to fail as it is. Elsewhere the
/// shell has expanded it already: `path` itself.
const char* expandImagePath(const char* path, bool* several);

/// What openImageFile found under a path.
struct FoundImage {
  bool inPlace;  ///< a regular file (on Windows any file), read where it is; else a stream to copy
  FileIdentity identity;  ///< the file's, where known
  std::uint64_t size;     ///< the bytes of a file read in place (0 when they cannot be told)
  int error;              ///< why it cannot be opened (an errno value); 0 for no reason given
  bool terminal;          ///< it cannot be opened: the path names a terminal
  bool refusalHasReason;  ///< a file read in place that the reader then refuses is reported with
                          ///< errno's reason (on Windows), else with none
};

/// Opens the image file `path` for reading, never waiting while it opens: a
/// regular file (on Windows any file) is read in place; a FIFO, a pipe or a
/// device is a stream to be copied, held open for the run, given once a
/// FIFO's writer has opened it; a terminal is refused. Null when it cannot be
/// opened (`*found` tells why).
std::FILE* openImageFile(const char* path, FoundImage* found);

/// True when descriptor `fd` is open: a closed standard input is no empty
/// file, and the next file opened would take its number.
bool isOpenDescriptor(int fd);

/// A new temporary file that goes when it is closed, for reading and writing:
/// in TMPDIR where the user names one, else in the system's temporary folder
/// (on Windows the user's, opened with the C library's delete-on-close flag),
/// and never left behind. Null when it cannot be made (errno tells why).
std::FILE* openTemporaryFile();

// The destination: its folders and the files written into them.

/// A folder of the destination, held open while files are written into it:
/// a descriptor on POSIX systems, where every file and folder below it is
/// opened relative to it by one name, never through a symbolic link; on
/// Windows a handle that keeps the folder from being renamed or removed
/// meanwhile, its files opened by their paths through it.
using FolderHandle = std::intptr_t;
constexpr FolderHandle kNoFolder = -1;

/// Opens the destination folder `path` ("" for the current folder), making
/// it and its missing parents first when `make`, following links: the
/// destination is the user's choice. kNoFolder when it cannot (errno tells why).
FolderHandle openDestination(const char* path, bool utf8, bool make);

/// Opens the folder `name` of `parent` (`path` names the two together),
/// making it first when `make` (`*created`, when given, tells whether this
/// call made it). A symbolic link, or anything else but a folder of that
/// name, is never followed: kNoFolder (errno ENOTDIR).
FolderHandle openFolderBelow(FolderHandle parent, const char* name, const char* path, bool utf8,
                             bool make, bool* created = nullptr);

/// Lets go of a folder that openDestination or openFolderBelow opened.
void closeFolder(FolderHandle folder);

/// Sets the modification (and access) time of `folder` (at `path`) to
/// `when`, for a folder whose files are all written. False when it cannot.
bool setFolderTime(FolderHandle folder, const char* path, bool utf8, std::time_t when);

/// How openOutput found the name it opened.
enum class Opened {
  created,    ///< nothing was there (or, in a run of new names, not yet looked for): a new file
  replacing,  ///< something was there: a new file, renamed over it when complete
  kept,       ///< `keepExisting`, and something is there: nothing opened
  image,      ///< the name reaches the image file: nothing opened
  failed,     ///< it cannot be written (a folder of that name, no permission, ...)
};

/// Opens a new file to be put under the name `name` in `folder` (`path`
/// names the two together) once complete, never through a symbolic link and
/// never waiting on a FIFO. Where the host can, the file has no name
/// until complete (O_TMPFILE); elsewhere it has a temporary name of the run's
/// own beside `name`. It is made with mode 0600, or fewer bits where its final
/// mode has fewer: no output is ever readable by more users than once
/// complete. An existing name (a regular file, a link, a FIFO, a device, a
/// socket) is only ever replaced by the complete new file renamed over it: the
/// old file is never opened, written or cut, and a link is replaced, never
/// followed. A replaced regular file's owner and permission bits go to the new
/// file, and one that cannot be written stays a failure, as before. The image
/// file, under whatever name, is never replaced. A name met after a new one is
/// taken as new too where the file is anonymous, and what is there looked at
/// only when endOutputFile finds the name taken. On Windows a new name is
/// created as it is written, and an existing one replaced by a temporary file
/// moved over it. One file is open at a time; `*fd` receives it on created and
/// replacing.
Opened openOutput(FolderHandle folder, const char* name, const char* path, bool utf8,
                  bool keepExisting, const FileIdentity& image, const char* imagePath, int* fd);

/// Ends the file that openOutput opened. When `complete`, gives it the time
/// `when` (unless -1) and its final owner and mode, and puts it under its name:
/// linked there when the name is new, else renamed over what is there, once
/// its temporary name is seen, by descriptor, to still hold the file written.
/// True when it is there. Otherwise, or when closing, linking, that check or
/// renaming fails (`*error` the reason, 0 for none), the new file is removed,
/// so that no file cut short stays under a name and an old file stays whole;
/// under -n a name that appeared meanwhile is kept. `size` is unused.
bool endOutputFile(int fd, bool complete, std::uint64_t size, std::time_t when, int* error);

/// Copies `length` bytes of the open file `from`, from its byte `offset`, to
/// the end of what was written to `fd`: within the kernel where the system
/// copies between files (copy_file_range), else read and written through
/// `buffer` (`room` bytes). False when it cannot, or the file ends before.
bool copyFileBytes(int from, std::uint64_t offset, std::uint64_t length, int fd,
                   std::uint8_t* buffer, std::size_t room);

/// A binary stream that reads the output file `fd` (opened by openOutput,
/// not yet ended) on a descriptor of its own, to read back what was written
/// before the file takes its name; null when it cannot. The caller closes it.
/// The two descriptors share one file offset: nothing may be written to `fd`
/// after the read-back begins.
std::FILE* readBackOutput(int fd);

/// Reads the `size` bytes of the open file `from` at its byte `offset` into
/// `dest`; false when it cannot, or the file ends before them.
bool readFileBytes(int from, std::uint64_t offset, std::uint8_t* dest, std::size_t size);

/// Writes all `size` bytes to `fd`; false when it cannot.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size);

/// One run of bytes for writePieces.
struct Piece {
  const std::uint8_t* bytes;
  std::size_t size;
};

/// Writes the `count` pieces to `fd` one after another, every byte: in as
/// few calls as the system takes (writev), else a piece at a time. False
/// when it cannot.
bool writePieces(int fd, const Piece* pieces, int count);

// Signals.

/// From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT (on Windows the console's
/// Ctrl-C, Ctrl-Break and close events) remove the file being written, as
/// endOutputFile does for a failure, then end the run as the signal would; and
/// SIGXFSZ is ignored, so that a write past the file-size limit fails (EFBIG).
void removeOutputOnInterrupt();

/// From now on a write to a closed pipe fails (EPIPE) instead of ending the
/// run: SIGPIPE is ignored. Does nothing where there is no such signal.
void keepWritingOnClosedPipe();

// The terminal, the console and the command line.

/// True when `fd` is a terminal.
bool isTerminal(int fd);

/// True when the user's characters are UTF-8: the locale's codeset (once it
/// is set from the environment), on Windows the console's code page.
bool userEncodingIsUtf8();

/// True when the user's interface language is Japanese: on Windows, which
/// has no message catalogs, its user interface language; elsewhere, where the
/// catalogs follow the locale, false.
bool userLanguageIsJapanese();

/// Keeps the bytes of standard input, output and error as they are: on
/// Windows no "\r" added and none taken away. Does nothing elsewhere.
void keepStandardStreamsBinary();

/// Keeps the argument vector as main received it, and on Windows each
/// argument in UTF-8, converted once from the wide command line where no
/// character was lost to the code page. Does nothing elsewhere.
void rememberCommandLine(int argc, char** argv);

/// The argument `text` of the command line (a pointer main received, wherever
/// getopt_long moved it) in UTF-8: on Windows its conversion kept by
/// rememberCommandLine, `text` itself when there is none; elsewhere `text`,
/// which a UTF-8 system already gives.
const char* commandLineUtf8(const char* text);
