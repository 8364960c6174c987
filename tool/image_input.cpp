#include "image_input.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d88_image.h"
#include "file_system.h"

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
  // In TMPDIR where the user names one (the C library's tmpfile does not
  // look), removed at once so that nothing is left behind whatever happens.
  const char* folder = std::getenv("TMPDIR");
  char name[4096];
  if (folder == nullptr || folder[0] == '\0' ||
      std::snprintf(name, sizeof name, "%s/d88unpack-XXXXXX", folder) >= static_cast<int>(sizeof name)) {
    return std::tmpfile();
  }
  const int fd = mkstemp(name);
  if (fd < 0) return nullptr;
  unlink(name);
  std::FILE* file = fdopen(fd, "w+b");
  if (file == nullptr) close(fd);
  return file;
#endif
}

std::uint8_t copyBuffer[64 * 1024];

// The most of a file that is read, and of standard input that is copied:
// the reader reads no further.
constexpr std::uint64_t kMaxRead = 0x80000000u;

// Notes a file of `size` bytes in `input`: the bytes read, and whether there were more.
void noteSize(ImageInput* input, std::uint64_t size) {
  input->cut = size > kMaxRead;
  input->size = input->cut ? kMaxRead : size;
}

// True when descriptor `fd` is open: a closed standard input is no empty
// file, and the next file opened would take its number.
bool isOpen(int fd) {
#ifdef _WIN32
  return _get_osfhandle(fd) != -1;
#else
  return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
#endif
}

}  // namespace

bool isStandardInput(const char* path) { return std::strcmp(path, "-") == 0; }

ImageInput openImageInput(D88Image& reader, const char* path) {
  ImageInput input{false, {false, 0, 0}, 0, false, 0};
  if (!isStandardInput(path)) {
#ifdef _WIN32
    input.opened = reader.open(path);
    if (!input.opened) input.error = errno;
    std::uintmax_t size = 0;
    if (input.opened && fileSize(path, false, &size)) noteSize(&input, size);
    return input;
#else
    // Opened without waiting: a FIFO or a device is no image file.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0) {
      input.error = errno;
      return input;
    }
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      // A folder, or a stream that cannot be positioned (a pipe, a terminal).
      input.error = S_ISDIR(status.st_mode) ? EISDIR : ESPIPE;
      close(fd);
      return input;
    }
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) {
      close(fd);
      return input;
    }
    input.identity = identityOf(fd);
    noteSize(&input, static_cast<std::uint64_t>(status.st_size));
    input.opened = reader.adopt(stream);
    return input;
#endif
  }
  if (!isOpen(0)) {
    input.error = EBADF;
    return input;
  }
  input.identity = identityOf(0);  // redirected from a file: that file is the image
  std::FILE* temporary = openTemporaryFile();
  if (temporary == nullptr) {
    input.error = errno;
    return input;
  }
  // Filled below its stdio stream, so that the reader can still give the
  // stream its buffer.
  const int fd = fileno(temporary);
  for (std::size_t got; input.size < kMaxRead &&
                        (got = std::fread(copyBuffer, 1, sizeof copyBuffer, stdin)) > 0;) {
    const std::size_t keep = got < kMaxRead - input.size ? got : static_cast<std::size_t>(kMaxRead - input.size);
    if (!writeAll(fd, copyBuffer, keep)) {
      input.error = errno;
      std::fclose(temporary);
      return input;
    }
    input.size += keep;
    input.cut = keep < got;
  }
  // Copied to the last byte read, with more to come: one byte more tells.
  if (input.size == kMaxRead && !input.cut) input.cut = std::fgetc(stdin) != EOF;
  if (std::ferror(stdin)) {
    input.error = errno;
    std::fclose(temporary);
    return input;
  }
  input.opened = reader.adopt(temporary);
  return input;
}
