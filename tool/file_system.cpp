#include "file_system.h"

#ifdef _WIN32
#include <fcntl.h>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "test_point.h"

namespace {

#ifdef _WIN32
// The wide path of a narrow one: UTF-8, or the system's code page as the C
// library's narrow functions read it. Empty when it cannot be converted.
constexpr int kWidePathSize = 32768;
const wchar_t* widePath(const char* path, bool utf8) {
  static wchar_t wide[2][kWidePathSize];
  static int next = 0;
  wchar_t* out = wide[next];
  next = 1 - next;  // two paths may be needed at once
  if (MultiByteToWideChar(utf8 ? CP_UTF8 : CP_ACP, 0, path, -1, out, kWidePathSize) == 0) {
    out[0] = L'\0';
  }
  return out;
}
std::filesystem::path nativePath(const char* path, bool utf8) {
  return std::filesystem::path(widePath(path, utf8));
}
#else
const char* nativePath(const char* path, bool) { return path; }
#endif

bool makeFolders(const char* path, bool utf8);

// The file being written, as an interruption finds it to remove it: its
// folder and its name (the temporary one while it replaces a name), kept in
// static storage for the signal handler. While it is being opened an
// interruption waits for the open to end, so that it never removes a file
// the run did not create.
enum Phase : int { kIdle, kOpening, kOpen };
std::atomic<int> phase{kIdle};
static_assert(std::atomic<int>::is_always_lock_free, "used by a signal handler");
std::atomic<int> deferredSignal{0};
bool replacing = false;  // the open file is a temporary one, renamed over finalName at the end
unsigned temporaryCount = 0;

}  // namespace

#ifdef _WIN32

FileIdentity identityOf(int) { return {false, 0, 0}; }

namespace {

wchar_t pendingPath[kWidePathSize];  // the open file: the new file, or the temporary one
wchar_t finalPath[kWidePathSize];    // the name a temporary file replaces
char temporaryPath[kWidePathSize];

// `path` as a held folder: opened for its attributes, shared for reading and
// writing but not for deletion, so that it cannot be renamed or removed while
// held. Unless `mayBeLink`, a link (a reparse point) is refused.
FolderHandle holdFolder(const wchar_t* path, bool mayBeLink) {
  const HANDLE folder =
      CreateFileW(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | (mayBeLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return kNoFolder;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(folder, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (!mayBeLink && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    CloseHandle(folder);
    errno = ENOTDIR;
    return kNoFolder;
  }
  return reinterpret_cast<FolderHandle>(folder);
}

// Creates `path`, never opening what is there; shared for deletion, so that
// an interruption can remove it while it is open.
int createAt(const wchar_t* path) {
  std::wcscpy(pendingPath, path);
  phase = kOpening;
  const HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  int fd = -1;
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST
            : error == ERROR_ACCESS_DENIED                             ? EACCES
                                                                       : ENOENT;
  } else {
    fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(file);
      DeleteFileW(path);
    }
  }
  phase = fd >= 0 ? kOpen : kIdle;
  return fd;
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  while (phase == kOpening) Sleep(1);
  if (phase == kOpen) DeleteFileW(pendingPath);
  ExitProcess(STATUS_CONTROL_C_EXIT);  // as the default handler ends the process
}

}  // namespace

FolderHandle openDestination(const char* path, bool utf8, bool make) {
  if (make && path[0] != '\0' && !makeFolders(path, utf8)) return kNoFolder;
  return holdFolder(path[0] == '\0' ? L"." : widePath(path, utf8), true);
}

FolderHandle openFolderBelow(FolderHandle parent, const char*, const char* path, bool utf8,
                             bool make, bool* created) {
  if (created != nullptr) *created = false;
  if (parent == kNoFolder) {
    errno = ENOENT;
    return kNoFolder;
  }
  if (make && _wmkdir(widePath(path, utf8)) == 0 && created != nullptr) *created = true;
  return holdFolder(widePath(path, utf8), false);
}

void closeFolder(FolderHandle folder) {
  if (folder != kNoFolder) CloseHandle(reinterpret_cast<HANDLE>(folder));
}

bool setFolderTime(FolderHandle folder, const char*, bool, std::time_t when) {
  const std::uint64_t ticks = (static_cast<std::uint64_t>(when) + 11644473600ULL) * 10000000ULL;
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  return SetFileTime(reinterpret_cast<HANDLE>(folder), nullptr, &time, &time) != 0;
}

Opened openOutput(FolderHandle, const char* name, const char* path, bool utf8, bool keepExisting,
                  const FileIdentity&, const char* imagePath, int* fd) {
  replacing = false;
  testPoint("open", path);
  *fd = createAt(widePath(path, utf8));
  if (*fd >= 0) return Opened::created;
  if (errno != EEXIST) return Opened::failed;
  if (keepExisting) return Opened::kept;
  std::error_code error;
  if (imagePath != nullptr &&
      std::filesystem::equivalent(nativePath(imagePath, false), nativePath(path, utf8), error) &&
      !error) {
    return Opened::image;
  }
  const DWORD attributes = GetFileAttributesW(widePath(path, utf8));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      errno = EISDIR;
      return Opened::failed;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      errno = EACCES;
      return Opened::failed;
    }
  }
  std::wcscpy(finalPath, widePath(path, utf8));
  const int folderLength = static_cast<int>(std::strlen(path) - std::strlen(name));
  for (int attempt = 0; attempt < 64 && *fd < 0; ++attempt) {
    std::snprintf(temporaryPath, sizeof temporaryPath, "%.*s.d88unpack-%lu-%u.tmp", folderLength,
                  path, static_cast<unsigned long>(GetCurrentProcessId()), temporaryCount++);
    *fd = createAt(widePath(temporaryPath, utf8));
    if (*fd < 0 && errno != EEXIST) return Opened::failed;
  }
  if (*fd < 0) return Opened::failed;
  replacing = true;
  return Opened::replacing;
}

bool endOutputFile(int fd, bool complete, std::uint64_t, std::time_t when, int* error) {
  *error = 0;
  bool done = complete;
  if (done && when != -1) {
    __utimbuf64 times{when, when};
    _futime64(fd, &times);  // a time it cannot take is no failure
  }
  testPoint("close", "");
  if (_close(fd) != 0 && done) {
    done = false;
    *error = errno;
  }
  if (done && replacing) {
    testPoint("rename", "");
    if (MoveFileExW(pendingPath, finalPath, MOVEFILE_REPLACE_EXISTING) == 0) {
      done = false;
      *error = EACCES;
    }
  }
  if (!done) DeleteFileW(pendingPath);
  phase = kIdle;
  replacing = false;
  return done;
}

void removeOutputOnInterrupt() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const unsigned chunk = size < 0x40000000 ? static_cast<unsigned>(size) : 0x40000000u;
    const int written = _write(fd, data, chunk);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool isTerminal(int fd) { return _isatty(fd) != 0; }

#else

FileIdentity identityOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {false, 0, 0};
  return {true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

namespace {

constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kOpenExisting = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr int kFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool isImage(const struct stat& status, const FileIdentity& image) {
  return image.known && static_cast<std::uint64_t>(status.st_dev) == image.device &&
         static_cast<std::uint64_t>(status.st_ino) == image.inode;
}

// Whether the last name met existed: a run that overwrites goes on overwriting,
// so the next file is first opened as an existing one, and the other way round.
bool expectExisting = false;

// The open file's folder and name (see Phase): a new file's own name, or the
// temporary name while it replaces `finalName`.
constexpr std::size_t kNameRoom = 1024;
int pendingFolder = -1;
char pendingName[kNameRoom];
char finalName[kNameRoom];
char temporaryName[48];

// An old file that a replaced name held, left by the exchange of names under
// the temporary name in `spareFolder`, and kept open: the next file that
// replaces a name in that folder is written over its pages in place, cheaper
// than freeing them and allocating others, and then exchanged in turn. An
// interruption, or leaving the folder, removes it.
std::atomic<int> spareFolder{-1};
int spareFd = -1;
struct stat spareStatus {};

// What the open file replaces: the old regular file with no other link, held
// open to become the spare (-1: none, the name is simply replaced), and its
// status; and the open file's size beyond which old bytes lie (a reused spare).
int oldFd = -1;
struct stat oldStatus {};
std::uint64_t oldBytesFrom = 0;
#ifdef RENAME_EXCHANGE
bool exchangeWorks = true;  // false once the file system refused it
#endif

// Ends the run as `signal` does by default. Async-signal-safe.
void endAsSignalled(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void onInterrupt(int signal) {
  if (phase == kOpening) {
    deferredSignal = signal;  // the open's end acts on it
    return;
  }
  if (phase == kOpen) unlinkat(pendingFolder, pendingName, 0);
  const int spare = spareFolder;
  if (spare >= 0) unlinkat(spare, temporaryName, 0);
  endAsSignalled(signal);
}

// Creates `name` in `folder`, never opening what is there; from then on an
// interruption removes it. -1 when it cannot (errno tells why).
int createAt(int folder, const char* name) {
  const std::size_t length = std::strlen(name);
  if (length >= kNameRoom) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(pendingName, name, length + 1);
  pendingFolder = folder;
  phase = kOpening;
  const int fd = openat(folder, name, kCreate, 0666);
  const int error = errno;
  phase = fd >= 0 ? kOpen : kIdle;
  const int signal = deferredSignal;
  if (signal != 0) {
    if (fd >= 0) unlinkat(folder, name, 0);
    endAsSignalled(signal);
  }
  errno = error;
  return fd;
}

// Removes the spare, if any.
void dropSpare() {
  const int folder = spareFolder;
  if (folder < 0) return;
  unlinkat(folder, temporaryName, 0);
  spareFolder = -1;
  close(spareFd);
  spareFd = -1;
}

// Takes the spare of `folder` as the open file, under the temporary name:
// false when there is none that may be written over.
bool takeSpare(int folder, int* fd) {
  if (spareFolder != folder) return false;
  struct stat status {};
  if (fstat(spareFd, &status) != 0 || status.st_nlink != 1) return false;
  std::memcpy(pendingName, temporaryName, sizeof temporaryName);
  pendingFolder = folder;
  phase = kOpen;  // first: an interruption still removes it
  spareFolder = -1;
  *fd = spareFd;
  spareFd = -1;
  oldBytesFrom = static_cast<std::uint64_t>(status.st_size);
  return true;
}

// Whether the old file `fd` may take the bytes of another name once it is
// replaced: one of the run's own user that carries no extended attribute (an
// ACL, a label), which the other name would inherit with its inode.
bool mayBeSpare(int fd, const struct stat& status) {
  static const uid_t user = geteuid();
  if (status.st_uid != user) return false;
#if defined(__linux__)
  const ssize_t listed = flistxattr(fd, nullptr, 0);
  return listed == 0 || (listed < 0 && errno == ENOTSUP);  // none, or none can be there
#else
  (void)fd;
  return true;
#endif
}

// The permission bits a new file gets.
mode_t newFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// Gives the open file `fd`, whose owner, group and permission bits are those
// of `has`, the ones of `wants` (failing is no failure).
void giveAttributes(int fd, uid_t hasUser, gid_t hasGroup, mode_t hasMode, const struct stat& wants) {
  if ((wants.st_uid != hasUser || wants.st_gid != hasGroup) &&
      fchown(fd, wants.st_uid, wants.st_gid) != 0) {
  }
  if (((wants.st_mode & 07777) != hasMode || (hasMode & 06000) != 0) &&
      fchmod(fd, wants.st_mode & 07777) != 0) {
  }
}

// Opens the folder `name` of `parent`, never through a symbolic link.
int openFolderAt(int parent, const char* name) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  static bool kernelLacksIt = false;
  if (!kernelLacksIt) {
    open_how how{};
    how.flags = kFolder;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = syscall(SYS_openat2, parent, name, &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
    kernelLacksIt = true;  // an older kernel, or a filter that refuses the call
  }
#endif
  return openat(parent, name, kFolder | O_NOFOLLOW);
}

}  // namespace

FolderHandle openDestination(const char* path, bool utf8, bool make) {
  if (path[0] == '\0') return open(".", kFolder);
  if (make && !makeFolders(path, utf8)) return kNoFolder;  // errno tells the real cause
  return open(path, kFolder);
}

FolderHandle openFolderBelow(FolderHandle parent, const char* name, const char*, bool,
                             bool make, bool* created) {
  const int at = static_cast<int>(parent);
  if (created != nullptr) *created = false;
  if (parent == kNoFolder) {
    errno = ENOENT;
    return kNoFolder;
  }
  if (make) {
    if (mkdirat(at, name, 0777) == 0) {
      if (created != nullptr) *created = true;
    } else if (errno != EEXIST) {
      return kNoFolder;
    }
  }
  const int fd = openFolderAt(at, name);
  if (fd < 0 && errno == ELOOP) errno = ENOTDIR;  // a link of that name: no folder to enter
  return fd;
}

void closeFolder(FolderHandle folder) {
  if (folder == kNoFolder) return;
  if (spareFolder == static_cast<int>(folder)) dropSpare();
  close(static_cast<int>(folder));
}

bool setFolderTime(FolderHandle folder, const char*, bool, std::time_t when) {
  if (spareFolder == static_cast<int>(folder)) dropSpare();
  const timespec times[2] = {{when, 0}, {when, 0}};
  return futimens(static_cast<int>(folder), times) == 0;
}

Opened openOutput(FolderHandle folderHandle, const char* name, const char* path, bool,
                  bool keepExisting, const FileIdentity& image, const char*, int* fd) {
  const int folder = static_cast<int>(folderHandle);
  replacing = false;
  oldFd = -1;
  oldBytesFrom = 0;
  testPoint("open", path);
  // An entry of the spare's own name is a file like any other: the spare goes.
  if (spareFolder == folder && std::strcmp(name, temporaryName) == 0) dropSpare();
  if (!expectExisting || keepExisting) {
    *fd = createAt(folder, name);
    if (*fd >= 0) return Opened::created;
    if (errno != EEXIST) return Opened::failed;
    if (keepExisting) return Opened::kept;
  }
  // What is there, in one open that neither follows a link nor truncates nor
  // waits, and one status call; opening it for writing tells that the user may.
  int old = openat(folder, name, kOpenExisting);
  bool regular = false;
  if (old >= 0) {
    if (fstat(old, &oldStatus) != 0) {
      const int error = errno;
      close(old);
      errno = error;
      return Opened::failed;
    }
    if (isImage(oldStatus, image)) {
      close(old);
      return Opened::image;
    }
    regular = S_ISREG(oldStatus.st_mode);
    // Only a file no other name shares becomes the spare; any other is only replaced.
    if (!regular || oldStatus.st_nlink != 1 || !mayBeSpare(old, oldStatus)) {
      close(old);
      old = -1;
    }
  } else if (errno == ENOENT) {
    expectExisting = false;
    *fd = createAt(folder, name);
    return *fd >= 0 ? Opened::created : Opened::failed;
  } else if (errno == ELOOP) {
    // A symbolic link: replaced, unless it leads to the image.
    struct stat target {};
    if (fstatat(folder, name, &target, 0) == 0 && isImage(target, image)) return Opened::image;
  } else if (errno != ENXIO && errno != EWOULDBLOCK) {
    return Opened::failed;  // a folder of that name, no permission, a read-only file system
  }
  expectExisting = true;
  const std::size_t length = std::strlen(name);
  if (length >= kNameRoom) {
    if (old >= 0) close(old);
    errno = ENAMETOOLONG;
    return Opened::failed;
  }
  std::memcpy(finalName, name, length + 1);
  // The new bytes go to a temporary file beside the name: the folder's spare,
  // or a new file of a name of the run's own (one that exists is never opened).
  static const uid_t user = geteuid();
  static const gid_t group = getegid();
  uid_t hasUser = user;
  gid_t hasGroup = group;
  mode_t hasMode = newFileMode();
  if (takeSpare(folder, fd)) {
    hasUser = spareStatus.st_uid;
    hasGroup = spareStatus.st_gid;
    hasMode = spareStatus.st_mode & 07777;
  } else {
    dropSpare();
    static const long process = static_cast<long>(getpid());
    *fd = -1;
    for (int attempt = 0; attempt < 64 && *fd < 0; ++attempt) {
      std::snprintf(temporaryName, sizeof temporaryName, ".d88unpack-%ld-%u.tmp", process,
                    temporaryCount++);
      *fd = createAt(folder, temporaryName);
      if (*fd < 0 && errno != EEXIST) break;
    }
    if (*fd < 0) {
      const int error = errno;
      if (old >= 0) close(old);
      errno = error;
      return Opened::failed;
    }
  }
  // A regular file keeps its owner and permission bits; anything else gets a new file's.
  if (regular) {
    giveAttributes(*fd, hasUser, hasGroup, hasMode, oldStatus);
  } else if (hasMode != newFileMode() || hasUser != user) {
    struct stat fresh {};
    fresh.st_uid = user;
    fresh.st_gid = group;
    fresh.st_mode = newFileMode();
    giveAttributes(*fd, hasUser, hasGroup, hasMode, fresh);
  }
  oldFd = old;
  replacing = true;
  return Opened::replacing;
}

bool endOutputFile(int fd, bool complete, std::uint64_t size, std::time_t when, int* error) {
  *error = 0;
  bool done = complete;
  // A spare written over in place loses its old bytes past the new end.
  if (done && oldBytesFrom > size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
    done = false;
    *error = errno;
  }
  if (done && when != -1) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    futimens(fd, times);  // a time it cannot take is no failure
  }
  testPoint("close", pendingName);
  // The close is checked too: some file systems report a failed write only then.
  if (close(fd) != 0 && done) {
    done = false;
    *error = errno;
  }
  if (done && !replacing) phase = kIdle;  // complete under its name
  if (done && replacing) {
    testPoint("rename", finalName);
    bool exchanged = false;
#ifdef RENAME_EXCHANGE
    // The old file, which no other name shares, takes the temporary name: the next spare.
    if (oldFd >= 0 && exchangeWorks) {
      exchanged = renameat2(pendingFolder, pendingName, pendingFolder, finalName, RENAME_EXCHANGE) == 0;
      if (!exchanged && (errno == EINVAL || errno == ENOSYS)) exchangeWorks = false;
    }
#endif
    if (exchanged) {
      spareFd = oldFd;
      spareStatus = oldStatus;
      oldFd = -1;
      spareFolder = pendingFolder;
      phase = kIdle;
    } else if (renameat(pendingFolder, pendingName, pendingFolder, finalName) != 0) {
      done = false;
      *error = errno;
    }
  }
  if (!done) unlinkat(pendingFolder, pendingName, 0);
  phase = kIdle;
  if (oldFd >= 0) close(oldFd);
  oldFd = -1;
  replacing = false;
  oldBytesFrom = 0;
  return done;
}

void removeOutputOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the run was started to ignore stays ignored, as for nohup.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool isTerminal(int fd) { return isatty(fd) == 1; }

#endif

int codePageToUtf8(const char* text, int length, char* out, int capacity) {
  int written = 0;
#ifdef _WIN32
  static wchar_t wide[kWidePathSize];
  const int units = length > 0 ? MultiByteToWideChar(CP_ACP, 0, text, length, wide, kWidePathSize) : 0;
  if (units > 0) {
    written = WideCharToMultiByte(CP_UTF8, 0, wide, units, out, capacity - 1, nullptr, nullptr);
  }
#else
  written = length < capacity - 1 ? length : capacity - 1;
  for (int k = 0; k < written; ++k) out[k] = text[k];
#endif
  out[written] = '\0';
  return written;
}

bool fileSize(const char* path, bool utf8, std::uintmax_t* size) {
  std::error_code error;
  *size = std::filesystem::file_size(nativePath(path, utf8), error);
  return !error;
}

namespace {

// Creates the folder `path` and any missing parents, following links as the
// user's own destination may.
bool makeFolders(const char* path, bool utf8) {
  // Most folders are new ones in a folder that exists: one call makes them.
#ifdef _WIN32
  if (_wmkdir(widePath(path, utf8)) == 0) return true;
#else
  if (mkdir(path, 0777) == 0) return true;
#endif
  // Else the missing parents too; a failure leaves its real cause in errno:
  // the parent that could not be made, or the file that stands in the way.
  std::error_code error;
  std::filesystem::create_directories(nativePath(path, utf8), error);
  std::error_code probe;
  if (std::filesystem::is_directory(nativePath(path, utf8), probe)) return true;
  const std::error_condition cause = error.default_error_condition();
  if (error && cause.category() == std::generic_category()) {
    errno = cause.value();
  } else if (std::filesystem::exists(nativePath(path, utf8), probe)) {
    errno = ENOTDIR;
  }
  if (errno == EEXIST) errno = ENOTDIR;  // something that is no folder is in the way
  return false;
}

}  // namespace

#ifdef _WIN32
namespace {
// A command line holds at most 32767 characters, so at most half as many
// arguments, and in UTF-8 at most three bytes a character.
constexpr int kMaxArguments = 16384;
constexpr int kUtf8Room = 3 * 32768 + kMaxArguments;
char* originalArguments[kMaxArguments];
const char* utf8Arguments[kMaxArguments];
char utf8Text[kUtf8Room];
int originalCount = 0;
}  // namespace
#endif

void rememberCommandLine(int argc, char** argv) {
#ifdef _WIN32
  originalCount = argc < kMaxArguments ? argc : kMaxArguments;
  for (int k = 0; k < originalCount; ++k) {
    originalArguments[k] = argv[k];
    utf8Arguments[k] = nullptr;
  }
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  int used = 0;
  for (int k = 0; wide != nullptr && k < originalCount && k < count; ++k) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, utf8Text + used,
                                           kUtf8Room - used, nullptr, nullptr);
    if (length == 0) break;
    utf8Arguments[k] = utf8Text + used;
    used += length;
  }
  if (wide != nullptr) LocalFree(wide);
#else
  (void)argc;
  (void)argv;
#endif
}

const char* commandLineUtf8(const char* text) {
#ifdef _WIN32
  for (int k = 0; k < originalCount; ++k) {
    if (originalArguments[k] == text) return utf8Arguments[k] != nullptr ? utf8Arguments[k] : text;
  }
#endif
  return text;
}
