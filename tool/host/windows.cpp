#include "host.h"

#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>
#include <sys/utime.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host_internal.h"
#include "test_point.h"

namespace {

// The wide path of a narrow one: UTF-8, or the system's code page as the C
// library's narrow functions read it. Empty when it cannot be converted.
// The room is the calling thread's, so that jobs on threads convert apart.
constexpr int kWidePathSize = 32768;
const wchar_t* widePath(const char* path, bool utf8) {
  thread_local wchar_t wide[2][kWidePathSize];
  thread_local int next = 0;
  wchar_t* out = wide[next];
  next = 1 - next;  // two paths may be needed at once
  if (MultiByteToWideChar(utf8 ? CP_UTF8 : CP_ACP, 0, path, -1, out, kWidePathSize) == 0) {
    out[0] = L'\0';
  }
  return out;
}

// Creates the folder `path` and any missing parents, following links as the
// user's own destination may.
bool makeFolders(const char* path, bool utf8) {
  // Most folders are new ones in a folder that exists: one call makes them.
  if (_wmkdir(widePath(path, utf8)) == 0) return true;
  return makeMissingFolders(path, utf8);
}

// The file being written, as an interruption finds it to remove it: its
// folder and its temporary name, if it has one, kept in static storage for the
// signal handler. While it is being opened, linked or renamed an interruption
// waits for that step to end, so that it never removes a file the run did not
// create, nor one complete under its name.
enum Phase : int { kIdle, kOpening, kOpen };
std::atomic<int> phase{kIdle};
static_assert(std::atomic<int>::is_always_lock_free, "used by a signal handler");
bool replacing = false;  // the open file replaces something under its name at the end
unsigned temporaryCount = 0;

}  // namespace

std::filesystem::path nativePath(const char* path, bool utf8) {
  return std::filesystem::path(widePath(path, utf8));
}

FileIdentity identityOf(int) { return {false, 0, 0}; }

namespace {

wchar_t pendingPath[kWidePathSize];  // the open file: the new file, or the temporary one
wchar_t finalPath[kWidePathSize];    // the name a temporary file replaces
char temporaryPath[kWidePathSize];

// `path` as a held folder: opened for its attributes, shared for reading and
// writing but not for deletion, so that it cannot be renamed or removed while
// held. Unless `mayBeLink`, a link (a reparse point) is refused.
FolderHandle holdFolder(const wchar_t* path, bool mayBeLink) {
  const HANDLE folder = CreateFileW(
      path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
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
  const HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  int fd = -1;
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST
            : error == ERROR_ACCESS_DENIED                              ? EACCES
                                                                        : ENOENT;
  } else {
    // Read too, so that a writer may read back what it wrote before the file is named.
    fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDWR | _O_BINARY);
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

namespace {

Opened openOutputAlone(FolderHandle, const char* name, const char* path, bool utf8,
                       bool keepExisting, const FileIdentity&, const char* imagePath, int* fd) {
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

}  // namespace

namespace {

bool endOutputFileAlone(int fd, bool complete, std::uint64_t, std::time_t when, int* error) {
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

// The file being written is the process's one, as an interruption finds it:
// a job opens its file once another job's is ended, so that jobs on threads
// take turns.
SRWLOCK outputTurn = SRWLOCK_INIT;

}  // namespace

Opened openOutput(FolderHandle folder, const char* name, const char* path, bool utf8,
                  bool keepExisting, const FileIdentity& image, const char* imagePath, int* fd) {
  AcquireSRWLockExclusive(&outputTurn);
  const Opened opened =
      openOutputAlone(folder, name, path, utf8, keepExisting, image, imagePath, fd);
  if (opened != Opened::created && opened != Opened::replacing)
    ReleaseSRWLockExclusive(&outputTurn);
  return opened;
}

bool endOutputFile(int fd, bool complete, std::uint64_t size, std::time_t when, int* error) {
  const bool done = endOutputFileAlone(fd, complete, size, when, error);
  ReleaseSRWLockExclusive(&outputTurn);
  return done;
}

void removeOutputOnInterrupt() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

bool copyFileBytes(int from, std::uint64_t offset, std::uint64_t length, int fd,
                   std::uint8_t* buffer, std::size_t room) {
  if (_lseeki64(from, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  while (length > 0) {
    const std::size_t piece = length < room ? static_cast<std::size_t>(length) : room;
    const int got = _read(from, buffer, static_cast<unsigned>(piece));
    if (got <= 0 || !writeAll(fd, buffer, static_cast<std::size_t>(got))) return false;
    length -= static_cast<std::uint64_t>(got);
  }
  return true;
}

std::FILE* readBackOutput(int fd) {
  const int copy = _dup(fd);
  if (copy < 0) return nullptr;
  std::FILE* stream = _fdopen(copy, "rb");
  if (stream == nullptr) _close(copy);
  return stream;
}

bool readFileBytes(int from, std::uint64_t offset, std::uint8_t* dest, std::size_t size) {
  if (_lseeki64(from, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  while (size > 0) {
    const unsigned chunk = size < 0x40000000 ? static_cast<unsigned>(size) : 0x40000000u;
    const int got = _read(from, dest, chunk);
    if (got <= 0) return false;
    dest += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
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

bool writePieces(int fd, const Piece* pieces, int count) {
  for (int k = 0; k < count; ++k) {
    if (!writeAll(fd, pieces[k].bytes, pieces[k].size)) return false;
  }
  return true;
}

bool isTerminal(int fd) { return _isatty(fd) != 0; }

int codePageToUtf8(const char* text, int length, char* out, int capacity) {
  int written = 0;
  thread_local wchar_t wide[kWidePathSize];  // the calling thread's
  const int units =
      length > 0 ? MultiByteToWideChar(CP_ACP, 0, text, length, wide, kWidePathSize) : 0;
  if (units > 0) {
    written = WideCharToMultiByte(CP_UTF8, 0, wide, units, out, capacity - 1, nullptr, nullptr);
  }
  out[written] = '\0';
  return written;
}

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

void rememberCommandLine(int argc, char** argv) {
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
}

const char* commandLineUtf8(const char* text) {
  for (int k = 0; k < originalCount; ++k) {
    if (originalArguments[k] == text) return utf8Arguments[k] != nullptr ? utf8Arguments[k] : text;
  }
  return text;
}

bool userEncodingIsUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

bool userLanguageIsJapanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

void keepStandardStreamsBinary() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
}

// The C library expands no wildcard in the arguments: a NAME is a pattern of
// the image's entries, and FILE's are matched by the run itself.
extern "C" {
int _dowildcard = 0;
}

void keepWritingOnClosedPipe() {}

long programPath(char*, std::size_t) { return -1; }

bool isFolder(const char* path) {
  const DWORD attributes = GetFileAttributesW(widePath(path, false));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isFolderPath(const char* path, bool utf8) {
  const DWORD attributes = GetFileAttributesW(widePath(path, utf8));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

SourceRead readSource(const char* path, bool utf8, bool inFolder, std::uint8_t* dest,
                      std::size_t room) {
  SourceRead got{};
  const wchar_t* wide = widePath(path, utf8);
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    got.opened = true;
    got.folder = true;
    struct _stat64 status {};
    got.timed = _wstat64(wide, &status) == 0;
    got.modified = static_cast<std::time_t>(status.st_mtime);
    return got;
  }
  const int fd = _wopen(wide, _O_RDONLY | _O_BINARY);
  if (fd < 0) return got;
  got.opened = true;
  struct _stat64 status {};
  got.timed = _fstat64(fd, &status) == 0;
  got.modified = static_cast<std::time_t>(status.st_mtime);
  // A name in a folder such as NUL or CON opens a device there.
  got.special = inFolder && got.timed && (status.st_mode & _S_IFREG) == 0;
  while (!got.failed && !got.special) {
    if (got.size == room) {
      std::uint8_t past = 0;
      const int extra = _read(fd, &past, 1);
      got.failed = extra < 0;
      got.more = extra > 0;
      break;
    }
    const std::size_t want = room - got.size < 0x40000000u ? room - got.size : 0x40000000u;
    const int n = _read(fd, dest + got.size, static_cast<unsigned>(want));
    if (n <= 0) {
      got.failed = n < 0;
      break;
    }
    got.size += static_cast<std::size_t>(n);
  }
  const int error = errno;
  _close(fd);
  errno = error;
  return got;
}

bool listFolder(const char* path, bool utf8, bool (*each)(void* context, const char* name),
                void* context) {
  std::error_code error;
  std::filesystem::directory_iterator entries(std::filesystem::path(widePath(path, utf8)), error);
  if (error) return false;
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) return false;
    const std::wstring name = entries->path().filename().wstring();
    char bytes[4 * MAX_PATH];
    if (WideCharToMultiByte(utf8 ? CP_UTF8 : CP_ACP, 0, name.c_str(), -1, bytes, sizeof bytes,
                            nullptr, nullptr) == 0) {
      return false;
    }
    if (!each(context, bytes)) return false;
  }
  return !error;
}

void expandOperand(const char* path, void (*visit)(void* context, const char* path),
                   void* context) {
  WIN32_FIND_DATAA found;
  const HANDLE search =
      std::strpbrk(path, "*?") != nullptr ? FindFirstFileA(path, &found) : INVALID_HANDLE_VALUE;
  if (search == INVALID_HANDLE_VALUE) {
    visit(context, path);
    return;
  }
  // The matches lie in the folder that the path names before its last component.
  int folder = 0;
  for (int k = 0; path[k] != '\0'; ++k) {
    if (path[k] == '/' || path[k] == '\\' || path[k] == ':') folder = k + 1;
  }
  std::vector<std::string> matches;
  do {
    if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
    matches.push_back(std::string(path, static_cast<std::size_t>(folder)) + found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(matches.begin(), matches.end());
  if (matches.empty()) visit(context, path);
  for (const std::string& match : matches) visit(context, match.c_str());
}

bool sameOpenFile(int, int) { return false; }

bool readFolder(const char* path, void (*visit)(void* context, const char* name, FolderItem item),
                void* context) {
  char pattern[4096];
  std::snprintf(pattern, sizeof pattern, "%s\\*", path);
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) {
    errno = GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : ENOENT;
    return errno == 0;
  }
  do {
    const char* name = found.cFileName;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const DWORD attributes = found.dwFileAttributes;
    const FolderItem item =
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
            ? ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FolderItem::linkedFolder
                                                            : FolderItem::file)
        : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FolderItem::folder
                                                       : FolderItem::file;
    visit(context, name, item);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

bool isOpenDescriptor(int fd) { return _get_osfhandle(fd) != -1; }

std::FILE* openTemporaryFile() {
  // In the user's temporary folder, where tmpfile may need rights in the root
  // folder that a user lacks, opened with the C library's delete-on-close flag.
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"d88", 0, name) == 0) {
    return nullptr;
  }
  std::FILE* file = _wfopen(name, L"w+bD");
  if (file == nullptr) DeleteFileW(name);
  return file;
}

std::FILE* openImageFile(const char* path, FoundImage* found) {
  *found = FoundImage{true, {false, 0, 0}, 0, 0, false, true};
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    found->error = errno;
    return nullptr;
  }
  std::uintmax_t size = 0;
  if (fileSize(path, false, &size)) found->size = size;
  return file;
}

const char* expandImagePath(const char* path, bool* several) {
  *several = false;
  if (std::strpbrk(path, "*?") == nullptr) return path;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  // The matches lie in the folder that the path names before its last component.
  int folder = 0;
  for (int k = 0; path[k] != '\0'; ++k) {
    if (path[k] == '/' || path[k] == '\\' || path[k] == ':') folder = k + 1;
  }
  thread_local char expanded[4096];  // the calling thread's: its job's path
  int matches = 0;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (++matches == 1) {
      std::snprintf(expanded, sizeof expanded, "%.*s%s", folder, path, found.cFileName);
    }
  } while (matches < 2 && FindNextFileA(search, &found));
  FindClose(search);
  *several = matches > 1;
  return matches == 1 ? expanded : path;
}
