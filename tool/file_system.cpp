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
  // Most folders are new ones in a folder that exists: one call makes them.
#ifdef _WIN32
  if (_wmkdir(widePath(path, utf8)) == 0) return true;
#else
  if (mkdir(path, 0777) == 0) return true;
#endif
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
