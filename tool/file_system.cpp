#include "file_system.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#endif

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// The file-system path of a narrow name, read as the C library reads it in
// fopen: in the system's code page on Windows, unchanged elsewhere.
#ifdef _WIN32
std::filesystem::path nativePath(const char* name) {
  static wchar_t wide[32768];
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 32768) == 0) wide[0] = L'\0';
  return std::filesystem::path(wide);
}
#else
const char* nativePath(const char* name) { return name; }
#endif

}  // namespace

std::FILE* createNewFile(const char* path, bool* exists) {
  errno = 0;
#ifdef _WIN32
  const int fd = _open(path, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (fd >= 0 && file == nullptr) _close(fd);
#else
  std::FILE* file = std::fopen(path, "wbx");
#endif
  *exists = file == nullptr && errno == EEXIST;
  return file;
}

std::FILE* replaceFile(const char* path) { return std::fopen(path, "wb"); }

bool isSameFile(const char* a, const char* b) {
  std::error_code error;
  return std::filesystem::equivalent(nativePath(a), nativePath(b), error) && !error;
}

bool fileSize(const char* path, std::uintmax_t* size) {
  std::error_code error;
  *size = std::filesystem::file_size(nativePath(path), error);
  return !error;
}

bool makeFolders(const char* path) {
  std::error_code error;
  std::filesystem::create_directories(nativePath(path), error);
  return std::filesystem::is_directory(nativePath(path), error);
}
