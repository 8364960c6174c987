#include "image_input.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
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


#ifndef _WIN32
// A FILE that cannot be positioned (a FIFO, a pipe, a device), held open for
// the run once read: while it is, an entry whose name reaches the FIFO opens
// it for writing and finds the image, which is never written over.
std::FILE* heldStream = nullptr;

// Makes `fd`, opened without waiting on a FIFO or a device of `status`, a
// descriptor that reads the stream to its end: a FIFO once its writer came, as
// cat waits for it; a device as it gives its bytes. A terminal is refused, as
// for standard input. -1 when it fails (`input` tells why).
int openStream(int fd, const struct stat& status, ImageInput* input) {
  if (isatty(fd)) {
    input->terminal = true;
    close(fd);
    return -1;
  }
  // Opened without waiting, a FIFO that no writer has opened yet is not
  // ready until one has: it then holds bytes, or has ended.
  pollfd ready{fd, POLLIN, 0};
  while (S_ISFIFO(status.st_mode) && poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    input->error = errno;
    close(fd);
    return -1;
  }
  return fd;
}
#endif

}  // namespace

bool isStandardInput(const char* path) { return std::strcmp(path, "-") == 0; }

const char* expandImagePath(const char* path, bool* several) {
  *several = false;
#ifdef _WIN32
  if (std::strpbrk(path, "*?") == nullptr) return path;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  // The matches lie in the folder that the path names before its last component.
  int folder = 0;
  for (int k = 0; path[k] != '\0'; ++k) {
    if (path[k] == '/' || path[k] == '\\' || path[k] == ':') folder = k + 1;
  }
  static char expanded[4096];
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
#else
  return path;
#endif
}

ImageInput openImageInput(D88Image& reader, const char* path) {
  ImageInput input{false, {false, 0, 0}, 0, false, 0, false};
  std::FILE* from = stdin;  // what is copied: standard input, or a FILE that cannot be positioned
  if (!isStandardInput(path)) {
#ifdef _WIN32
    input.opened = reader.open(path);
    if (!input.opened) input.error = errno;
    std::uintmax_t size = 0;
    if (input.opened && fileSize(path, false, &size)) noteSize(&input, size);
    return input;
#else
    // Opened without waiting: neither a FIFO nor a device can hold it here.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0) {
      input.error = errno;
      return input;
    }
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
      input.error = S_ISDIR(status.st_mode) ? EISDIR : errno;
      close(fd);
      return input;
    }
    if (S_ISREG(status.st_mode)) {
      std::FILE* stream = fdopen(fd, "rb");
      if (stream == nullptr) {
        close(fd);
        return input;
      }
      input.identity = identityOf(fd);
      noteSize(&input, static_cast<std::uint64_t>(status.st_size));
      input.opened = reader.adopt(stream);
      return input;
    }
    // A stream that cannot be positioned: copied below as standard input is.
    fd = openStream(fd, status, &input);
    if (fd < 0) return input;
    from = fdopen(fd, "rb");
    if (from == nullptr) {
      input.error = errno;
      close(fd);
      return input;
    }
    heldStream = from;
    input.identity = {true, static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
#endif
  }
  if (from == stdin && !isOpen(0)) {
    input.error = EBADF;
    return input;
  }
  if (from == stdin) input.identity = identityOf(0);  // redirected from a file: that file is the image
  std::FILE* temporary = openTemporaryFile();
  if (temporary == nullptr) {
    input.error = errno;
    return input;
  }
  // Filled below its stdio stream, so that the reader can still give the
  // stream its buffer.
  const int fd = fileno(temporary);
  for (std::size_t got; input.size < kMaxRead &&
                        (got = std::fread(copyBuffer, 1, sizeof copyBuffer, from)) > 0;) {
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
  if (input.size == kMaxRead && !input.cut) input.cut = std::fgetc(from) != EOF;
  if (std::ferror(from)) {
    input.error = errno;
    std::fclose(temporary);
    return input;
  }
  input.opened = reader.adopt(temporary);
  return input;
}
