#include "image_input.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "d88_image.h"

namespace {

// A temporary file that goes when it is closed. On Windows, where tmpfile may
// need rights in the root folder that a user lacks, one in the user's
// temporary folder, opened with the C library's delete-on-close flag.
std::FILE* openTemporaryFile() {
#ifdef _WIN32
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"d88", 0, name) == 0) {
    return nullptr;
  }
  std::FILE* file = _wfopen(name, L"w+bD");
  if (file == nullptr) DeleteFileW(name);
  return file;
#else
  return std::tmpfile();
#endif
}

// Writes all `size` bytes to descriptor `fd`. The temporary file is filled
// below its stdio stream so that the reader can still give the stream its
// buffer.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
#ifdef _WIN32
    const int written = _write(fd, data, static_cast<unsigned>(size));
#else
    const auto written = write(fd, data, size);
#endif
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::uint8_t copyBuffer[64 * 1024];

}  // namespace

bool isStandardInput(const char* path) { return std::strcmp(path, "-") == 0; }

bool openImageInput(D88Image& reader, const char* path) {
  if (!isStandardInput(path)) return reader.open(path);
  std::FILE* temporary = openTemporaryFile();
  if (temporary == nullptr) return false;
  const int fd = fileno(temporary);
  for (std::size_t got; (got = std::fread(copyBuffer, 1, sizeof copyBuffer, stdin)) > 0;) {
    if (!writeAll(fd, copyBuffer, got)) {
      std::fclose(temporary);
      return false;
    }
  }
  if (std::ferror(stdin)) {
    std::fclose(temporary);
    return false;
  }
  return reader.adopt(temporary);
}
