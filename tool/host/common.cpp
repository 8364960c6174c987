// The host's operations that are the same on every system, through the C++
// library's std::filesystem.
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "host.h"
#include "host_internal.h"

bool fileSize(const char* path, bool utf8, std::uintmax_t* size) {
  std::error_code error;
  *size = std::filesystem::file_size(nativePath(path, utf8), error);
  return !error;
}

bool makeMissingFolders(const char* path, bool utf8) {
  // A failure leaves its real cause in errno: the parent that could not be
  // made, or the file that stands in the way.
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
