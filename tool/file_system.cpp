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
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <system_error>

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

}  // namespace

#ifdef _WIN32

FileIdentity identityOf(int) { return {false, 0, 0}; }

Opened openOutput(const char* path, bool utf8, bool keepExisting, const FileIdentity&,
                  const char* imagePath, int* fd, std::uint64_t* oldSize) {
  *oldSize = 0;
  *fd = _wopen(widePath(path, utf8), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
               _S_IREAD | _S_IWRITE);
  if (*fd >= 0) return Opened::created;
  if (errno != EEXIST) return Opened::failed;
  if (keepExisting) return Opened::kept;
  std::error_code error;
  if (imagePath != nullptr &&
      std::filesystem::equivalent(nativePath(imagePath, false), nativePath(path, utf8), error) &&
      !error) {
    return Opened::image;
  }
  *fd = _wopen(widePath(path, utf8), _O_WRONLY | _O_TRUNC | _O_BINARY);
  return *fd >= 0 ? Opened::created : Opened::failed;
}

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

bool cutFile(int fd, std::uint64_t size) { return _chsize_s(fd, static_cast<__int64>(size)) == 0; }

bool closeFile(int fd) { return _close(fd) == 0; }

bool removeFile(const char* path, bool utf8) { return _wunlink(widePath(path, utf8)) == 0; }

bool isTerminal(int fd) { return _isatty(fd) != 0; }

bool makeFolderBelow(const char* path, bool utf8, bool* created) {
  if (created != nullptr) *created = false;
  if (_wmkdir(widePath(path, utf8)) == 0) {
    if (created != nullptr) *created = true;
    return true;
  }
  const DWORD attributes = GetFileAttributesW(widePath(path, utf8));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool setModificationTime(int fd, std::time_t when) {
  __utimbuf64 times{when, when};
  return _futime64(fd, &times) == 0;
}

bool setFolderTime(const char* path, bool utf8, std::time_t when) {
  // A folder opens only with backup semantics; a reparse point is opened as
  // itself, never followed.
  const HANDLE handle =
      CreateFileW(widePath(path, utf8), FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // FILETIME counts 100 ns from 1601; time_t seconds from 1970.
  const auto ticks = static_cast<ULONGLONG>((static_cast<long long>(when) + 11644473600LL) * 10000000LL);
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const bool set = SetFileTime(handle, nullptr, &time, &time) != 0;
  CloseHandle(handle);
  return set;
}

#else

FileIdentity identityOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {false, 0, 0};
  return {true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

namespace {

constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kOpenExisting = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

bool isImage(const struct stat& status, const FileIdentity& image) {
  return image.known && static_cast<std::uint64_t>(status.st_dev) == image.device &&
         static_cast<std::uint64_t>(status.st_ino) == image.inode;
}

// Whether the last name met existed: a run that overwrites goes on overwriting,
// so the next file is first opened as an existing one, and the other way round.
bool expectExisting = false;

}  // namespace

Opened openOutput(const char* path, bool, bool keepExisting, const FileIdentity& image,
                  const char*, int* fd, std::uint64_t* oldSize) {
  *oldSize = 0;
  if (!expectExisting || keepExisting) {
    *fd = open(path, kCreate, 0666);
    if (*fd >= 0) return Opened::created;
    if (errno != EEXIST) return Opened::failed;
    if (keepExisting) return Opened::kept;
  }
  // One open that neither follows a link nor truncates nor waits, one status
  // call for what it is.
  *fd = open(path, kOpenExisting);
  if (*fd < 0 && errno == ENOENT) {
    expectExisting = false;
    *fd = open(path, kCreate, 0666);
    return *fd >= 0 ? Opened::created : Opened::failed;
  }
  expectExisting = true;
  struct stat status {};
  if (*fd >= 0) {
    const bool known = fstat(*fd, &status) == 0;
    if (known && isImage(status, image)) {
      close(*fd);
      return Opened::image;
    }
    if (known && S_ISREG(status.st_mode) && status.st_nlink == 1) {
      *oldSize = static_cast<std::uint64_t>(status.st_size);
      return Opened::existing;
    }
    close(*fd);
    if (!known) return Opened::failed;
  } else if (errno == ELOOP) {
    // A symbolic link: removed, unless it leads to the image.
    if (stat(path, &status) == 0 && isImage(status, image)) return Opened::image;
  } else if (errno != ENXIO && errno != EWOULDBLOCK) {
    return Opened::failed;  // a folder of that name, no permission, a read-only file system
  }
  // A link, FIFO, device, socket or shared file: a new file takes its name.
  if (unlink(path) != 0) return Opened::failed;
  *fd = open(path, kCreate, 0666);
  return *fd >= 0 ? Opened::created : Opened::failed;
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

bool cutFile(int fd, std::uint64_t size) { return ftruncate(fd, static_cast<off_t>(size)) == 0; }

bool closeFile(int fd) { return close(fd) == 0; }

bool removeFile(const char* path, bool) { return unlink(path) == 0; }

bool makeFolderBelow(const char* path, bool, bool* created) {
  if (created != nullptr) *created = false;
  if (mkdir(path, 0777) == 0) {
    if (created != nullptr) *created = true;
    return true;
  }
  if (errno != EEXIST) return false;
  struct stat status {};
  if (lstat(path, &status) == 0 && S_ISDIR(status.st_mode)) return true;
  errno = ENOTDIR;  // a link or a file of that name: no folder to enter
  return false;
}

bool isTerminal(int fd) { return isatty(fd) == 1; }

bool setModificationTime(int fd, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  return futimens(fd, times) == 0;
}

bool setFolderTime(const char* path, bool, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  return utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW) == 0;
}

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
