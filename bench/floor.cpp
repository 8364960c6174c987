// The floor of the job on this machine: maps the workload file and writes each
// output file with one open, one gathered write, the setting of its
// modification time when it has one, and one close, its sector positions taken
// from a layout file that the benchmark wrote beforehand; then gives each
// folder that has a time that time, the deepest first.
//
// With --safe each file is instead made as the tool makes it, never writing
// an old file of its name: anonymous (O_TMPFILE, mode 0600), written, given
// its time and mode 0644, then linked under its name where that is free, else
// under a temporary name renamed over it; where the file system refuses
// anonymous files, created under the temporary name (O_EXCL, 0600) and renamed.
//
// Usage: bench_floor [--no-times] [--safe] WORKLOAD.d88 LAYOUT   (run in the folder that gets the
// files) Layout: per file, its NUL-terminated name, its 64-bit modification time (-1 for none), a
// 32-bit piece count, then per piece a 64-bit offset and a 32-bit length, all in host byte order. A
// name that ends in a slash, with no pieces, is a folder to make. --no-times sets no modification
// time, of files or folders.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool anonymous = false;  // the open file has no name yet

// Opens a new file for `name` as --safe does, in its folder: anonymous where
// it can be, else under the name `temporary` (set either way).
int openSafely(const char* name, char* temporary, std::size_t room) {
  static unsigned count = 0;
  const char* slash = std::strrchr(name, '/');
  const int folderLength = slash != nullptr ? static_cast<int>(slash - name + 1) : 0;
  static const long process = static_cast<long>(getpid());
  std::snprintf(temporary, room, "%.*s.floor-%ld-%u.tmp", folderLength, name, process, count++);
#ifdef O_TMPFILE
  static bool refused = false;
  if (!refused) {
    char folder[PATH_MAX];
    std::snprintf(folder, sizeof folder, "%.*s.", folderLength, name);
    const int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    anonymous = fd >= 0;
    if (fd >= 0) return fd;
    refused = true;
  }
#endif
  anonymous = false;
  return open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Links the anonymous file `fd` under `name`, which must be free.
bool linkDescriptor(int fd, const char* name) {
  static bool emptyPathRefused = false;
  if (!emptyPathRefused) {
    if (linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    emptyPathRefused = true;
  }
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, link, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
}

// Gives the complete file `fd` its name as --safe does: an anonymous file is
// linked straight under a new name, else under its temporary one and renamed
// over what is there.
bool nameSafely(int fd, const char* temporary, const char* name) {
  if (fchmod(fd, 0644) != 0) return false;
  if (anonymous) {
    if (linkDescriptor(fd, name)) return close(fd) == 0;
    if (errno != EEXIST || !linkDescriptor(fd, temporary)) return false;
  }
  return close(fd) == 0 && rename(temporary, name) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool times = true;
  bool safe = false;
  int first = 1;
  for (; first < argc && argv[first][0] == '-'; ++first) {
    if (std::strcmp(argv[first], "--no-times") == 0) {
      times = false;
    } else if (std::strcmp(argv[first], "--safe") == 0) {
      safe = true;
    } else {
      break;
    }
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "Usage: %s [--no-times] [--safe] WORKLOAD.d88 LAYOUT\n", argv[0]);
    return 1;
  }
  const int image = open(argv[argc - 2], O_RDONLY);
  const int layoutFd = open(argv[argc - 1], O_RDONLY);
  struct stat imageStat, layoutStat;
  if (image < 0 || layoutFd < 0 || fstat(image, &imageStat) != 0 ||
      fstat(layoutFd, &layoutStat) != 0) {
    std::perror("bench_floor");
    return 1;
  }
  const auto* base = static_cast<const std::uint8_t*>(
      mmap(nullptr, static_cast<std::size_t>(imageStat.st_size), PROT_READ, MAP_PRIVATE, image, 0));
  std::vector<std::uint8_t> layout(static_cast<std::size_t>(layoutStat.st_size));
  if (base == MAP_FAILED ||
      read(layoutFd, layout.data(), layout.size()) != static_cast<ssize_t>(layout.size())) {
    std::perror("bench_floor");
    return 1;
  }
  std::vector<iovec> pieces;
  std::vector<std::pair<const char*, std::int64_t>> folders;  // those with a time, parents first
  for (std::size_t at = 0; at < layout.size();) {
    const char* name = reinterpret_cast<const char*>(&layout[at]);
    at += std::strlen(name) + 1;
    std::int64_t modified;
    std::memcpy(&modified, &layout[at], 8);
    at += 8;
    std::uint32_t count;
    std::memcpy(&count, &layout[at], 4);
    at += 4;
    pieces.resize(count);
    for (iovec& piece : pieces) {
      std::uint64_t offset;
      std::uint32_t length;
      std::memcpy(&offset, &layout[at], 8);
      std::memcpy(&length, &layout[at + 8], 4);
      at += 12;
      piece = {const_cast<std::uint8_t*>(base + offset), length};
    }
    if (name[0] != '\0' && name[std::strlen(name) - 1] == '/') {
      if (mkdir(name, 0755) != 0) {
        std::perror(name);
        return 1;
      }
      if (times && modified != -1) folders.emplace_back(name, modified);
      continue;
    }
    char temporary[PATH_MAX];
    const int out = safe ? openSafely(name, temporary, sizeof temporary)
                         : open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const timespec when[2] = {{static_cast<time_t>(modified), 0},
                              {static_cast<time_t>(modified), 0}};
    // Gathered in batches of at most IOV_MAX pieces, the most one writev takes.
    bool wrote = out >= 0;
    for (std::uint32_t done = 0; wrote && done < count; done += IOV_MAX) {
      const std::uint32_t batch = count - done < IOV_MAX ? count - done : IOV_MAX;
      wrote = writev(out, pieces.data() + done, static_cast<int>(batch)) >= 0;
    }
    if (!wrote || (times && modified != -1 && futimens(out, when) != 0) ||
        (safe ? !nameSafely(out, temporary, name) : close(out) != 0)) {
      std::perror(name);
      return 1;
    }
  }
  // Once every file is in: a folder's time changes no longer.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    const timespec when[2] = {{static_cast<time_t>(folder->second), 0},
                              {static_cast<time_t>(folder->second), 0}};
    if (utimensat(AT_FDCWD, folder->first, when, 0) != 0) {
      std::perror(folder->first);
      return 1;
    }
  }
  return 0;
}
