#include "file_system.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <sys/stat.h>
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

std::FILE* createNewFile(const char* path, bool utf8, bool* exists) {
  errno = 0;
#ifdef _WIN32
  const int fd = _wopen(widePath(path, utf8), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                        _S_IREAD | _S_IWRITE);
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (fd >= 0 && file == nullptr) _close(fd);
#else
  (void)utf8;
  std::FILE* file = std::fopen(path, "wbx");
#endif
  *exists = file == nullptr && errno == EEXIST;
  return file;
}

std::FILE* replaceFile(const char* path, bool utf8) {
#ifdef _WIN32
  return _wfopen(widePath(path, utf8), L"wb");
#else
  (void)utf8;
  return std::fopen(path, "wb");
#endif
}

bool isSameFile(const char* image, const char* path, bool utf8) {
  std::error_code error;
  return std::filesystem::equivalent(nativePath(image, false), nativePath(path, utf8), error) &&
         !error;
}

bool fileSize(const char* path, bool utf8, std::uintmax_t* size) {
  std::error_code error;
  *size = std::filesystem::file_size(nativePath(path, utf8), error);
  return !error;
}

bool makeFolders(const char* path, bool utf8) {
  std::error_code error;
  std::filesystem::create_directories(nativePath(path, utf8), error);
  return std::filesystem::is_directory(nativePath(path, utf8), error);
}

bool setModificationTime(std::FILE* file, std::time_t when) {
#ifdef _WIN32
  __utimbuf64 times{when, when};
  return _futime64(_fileno(file), &times) == 0;
#else
  const timespec times[2] = {{when, 0}, {when, 0}};
  return futimens(fileno(file), times) == 0;
#endif
}

#ifdef _WIN32
namespace {
// A command line holds at most 32767 characters, so at most half as many arguments.
constexpr int kMaxArguments = 16384;
char* originalArguments[kMaxArguments];
int originalCount = 0;
}  // namespace
#endif

void rememberCommandLine(int argc, char** argv) {
#ifdef _WIN32
  originalCount = argc < kMaxArguments ? argc : kMaxArguments;
  for (int k = 0; k < originalCount; ++k) originalArguments[k] = argv[k];
#else
  (void)argc;
  (void)argv;
#endif
}

const char* commandLineUtf8(const char* text, char* buffer, int capacity) {
#ifdef _WIN32
  int index = 0;
  while (index < originalCount && originalArguments[index] != text) ++index;
  int count = 0;
  LPWSTR* wide = index < originalCount ? CommandLineToArgvW(GetCommandLineW(), &count) : nullptr;
  const bool converted =
      wide != nullptr && index < count &&
      WideCharToMultiByte(CP_UTF8, 0, wide[index], -1, buffer, capacity, nullptr, nullptr) != 0;
  if (wide != nullptr) LocalFree(wide);
  return converted ? buffer : text;
#else
  (void)buffer;
  (void)capacity;
  return text;
#endif
}
