#include "host.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host_internal.h"
#include "test_point.h"

namespace {

// Creates the folder `path` and any missing parents, following links as the
// user's own destination may.
bool makeFolders(const char* path, bool utf8) {
  // Most folders are new ones in a folder that exists: one call makes them.
  if (mkdir(path, 0777) == 0) return true;
  return makeMissingFolders(path, utf8);
}

// How far each file being written is: while it is being opened, linked or
// renamed (a step) an interruption waits for that step to end, so that it
// never removes a file the run did not create, nor one complete under its
// name. Once an interruption has removed what it must, the run is ending:
// no step begins again.
enum Phase : int { kIdle, kOpening, kOpen, kEnded };
static_assert(std::atomic<int>::is_always_lock_free, "used by a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "used by a signal handler");
std::atomic<int> deferredSignal{0};
std::atomic<unsigned> temporaryCount{0};

}  // namespace

std::filesystem::path nativePath(const char* path, bool) { return path; }

FileIdentity identityOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {false, 0, 0};
  return {true, static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

namespace {

// Read too, so that a writer may read back what it wrote before the file is named.
constexpr int kCreate = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool isImage(const struct stat& status, const FileIdentity& image) {
  return image.known && static_cast<std::uint64_t>(status.st_dev) == image.device &&
         static_cast<std::uint64_t>(status.st_ino) == image.inode;
}

constexpr std::size_t kNameRoom = 1024;

// A file being written, as an interruption finds it to remove it: its folder
// and the name it has (the temporary one, or none while it is anonymous), and
// the name it takes once complete. Each job writes one file at a time, in a
// slot of its own, so that jobs on threads write at once; the slots are in
// static storage for the signal handler.
struct Pending {
  std::atomic<bool> taken{false};
  std::atomic<int> phase{kIdle};
  std::atomic<int> fd{-1};  // its descriptor, by which endOutputFile finds the slot
  int pendingFolder = -1;
  char pendingName[kNameRoom];
  char finalName[kNameRoom];
  char temporaryName[48];
  // Whether the last name met was taken: a run that overwrites goes on
  // overwriting, and one that writes new names goes on writing new ones.
  bool expectExisting = false;
  // How the open file is to be named once complete, and what it then becomes.
  bool replacing = false;     // it replaces something under its name at the end
  bool anonymous = false;     // made without a name: linked in only when complete
  bool keepExisting = false;  // -n: a name that appears meanwhile is never replaced
  bool unlooked = false;      // its name was taken as free, not looked at (see openOutput)
  mode_t createdMode = 0;     // the bits it has, none wider than finalMode
  FileIdentity imageIdentity{false, 0, 0};
  mode_t finalMode = 0;
  uid_t finalUser = 0;
  gid_t finalGroup = 0;
  std::atomic<int> anonymousRefusedIn{-1};  // the folder where the host refused an anonymous file
};
constexpr int kSlots = 64;  // more than the jobs a run may have
Pending slots[kSlots];

// Ends the run as `signal` does by default. Async-signal-safe.
void endAsSignalled(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Removes the temporary name of every file that is not in a step, and ends
// the run as `signal` does unless one is: that step's end does it then.
// Async-signal-safe; the handler and the steps' ends may run it at once, and
// each name is removed once.
void endUnlessInStep(int signal) {
  for (Pending& p : slots) {
    int now = kOpen;
    if (p.phase.compare_exchange_strong(now, kEnded)) {
      if (p.pendingName[0] != '\0') unlinkat(p.pendingFolder, p.pendingName, 0);
    } else if (now == kIdle) {
      p.phase.compare_exchange_strong(now, kEnded);
    }
  }
  for (const Pending& p : slots) {
    if (p.phase == kOpening) return;
  }
  endAsSignalled(signal);
}

void onInterrupt(int signal) {
  deferredSignal = signal;
  endUnlessInStep(signal);
}

// Begins a step that changes what the file's names are. Once the run is
// ending, this thread only waits for the end.
void beginStep(Pending& p) {
  int now = p.phase;
  while (now != kEnded && !p.phase.compare_exchange_weak(now, kOpening)) {
  }
  if (now == kEnded) {
    for (;;) pause();
  }
}

// Ends a step (see beginStep): `next` is the phase now, and an interruption
// that came meanwhile acts on it.
void endStep(Pending& p, int next) {
  const int error = errno;
  p.phase = next;
  const int signal = deferredSignal;
  if (signal != 0) endUnlessInStep(signal);
  errno = error;
}

// Leaves the slot idle once its file is ended; once the run is ending, this
// thread only waits for the end.
void settle(Pending& p) {
  int now = kOpen;
  if (!p.phase.compare_exchange_strong(now, kIdle) && now == kEnded) {
    for (;;) pause();
  }
}

// The next temporary name of the run's own, in `temporaryName`.
void nextTemporaryName(Pending& p) {
  static const long process = static_cast<long>(getpid());
  std::snprintf(p.temporaryName, sizeof p.temporaryName, ".d88unpack-%ld-%u.tmp", process,
                temporaryCount++);
}

// Creates a file of a new temporary name in `folder`, never opening what is
// there; from then on an interruption removes it. -1 when it cannot.
int createTemporary(Pending& p, int folder, mode_t mode) {
  p.pendingFolder = folder;
  for (int attempt = 0; attempt < 64; ++attempt) {
    nextTemporaryName(p);
    std::memcpy(p.pendingName, p.temporaryName, sizeof p.temporaryName);
    beginStep(p);
    const int fd = openat(folder, p.pendingName, kCreate, mode);
    endStep(p, fd >= 0 ? kOpen : kIdle);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

#ifdef O_TMPFILE
// Whether a file made anonymous can be linked in: through /proc, or as one
// who may link any descriptor.
bool mayLinkAnonymous() {
  static const bool may = geteuid() == 0 || access("/proc/self/fd", X_OK) == 0;
  return may;
}

// Gives the open file `fd` the name `name` in `folder`, which must be free.
int linkDescriptor(int fd, int folder, const char* name) {
  static std::atomic<bool> emptyPathRefused{false};  // the kernel's, for every job
  if (!emptyPathRefused.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
  }
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const int linked = linkat(AT_FDCWD, link, folder, name, AT_SYMLINK_FOLLOW);
  if (linked == 0)
    emptyPathRefused.store(
        true, std::memory_order_relaxed);  // not privileged to: through /proc from now on
  return linked;
}

// Puts the complete anonymous file `fd` under a temporary name of its
// folder: true once it is there, an interruption then removing it.
bool linkTemporary(Pending& p, int fd) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    nextTemporaryName(p);
    beginStep(p);
    const int linked = linkDescriptor(fd, p.pendingFolder, p.temporaryName);
    if (linked == 0) std::memcpy(p.pendingName, p.temporaryName, sizeof p.temporaryName);
    endStep(p, kOpen);
    if (linked == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}
#endif

// Whether the temporary name still holds the file `own` written: no other
// process renamed it away or put another file, a link or anything else there.
bool temporaryHolds(Pending& p, const struct stat& own) {
  struct stat there {};
  if (fstatat(p.pendingFolder, p.pendingName, &there, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(there.st_mode) && there.st_dev == own.st_dev && there.st_ino == own.st_ino)
    return true;
  errno = EEXIST;  // something else is under the name
  return false;
}

// Moves the temporary name onto `finalName`, unless something is there now.
int renameNoReplace(Pending& p) {
#ifdef RENAME_NOREPLACE
  if (renameat2(p.pendingFolder, p.pendingName, p.pendingFolder, p.finalName, RENAME_NOREPLACE) ==
      0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  if (linkat(p.pendingFolder, p.pendingName, p.pendingFolder, p.finalName, 0) != 0) return -1;
  unlinkat(p.pendingFolder, p.pendingName, 0);
  return 0;
}

// Gives the complete file `fd` its final owner, then its final bits (a change
// of owner clears set-ID bits), just before it is named; failing to take them
// is no failure.
void giveFinalAttributes(Pending& p, int fd) {
  static const uid_t user = geteuid();
  static const gid_t group = getegid();
  if ((p.finalUser != user || p.finalGroup != group) &&
      fchown(fd, p.finalUser, p.finalGroup) != 0) {
  }
  if ((p.finalMode != p.createdMode || (p.finalMode & 06000) != 0) &&
      fchmod(fd, p.finalMode) != 0) {
  }
  p.createdMode = p.finalMode;
}

// The permission bits that the umask takes from every file made.
mode_t fileMask() {
  static const mode_t mask = [] {
    const mode_t bits = umask(0);
    umask(bits);
    return bits;
  }();
  return mask;
}

// The permission bits a new file gets.
mode_t newFileMode() { return static_cast<mode_t>(0666 & ~fileMask()); }

// What lies under `name` in `folder` (its status `old`, which follows no
// link) means for a file to replace it: replacing, with the final owner and
// bits set, or image or failed (errno telling why).
Opened lookAtExisting(Pending& p, int folder, const char* name, const struct stat& old,
                      const FileIdentity& image) {
  static const uid_t user = geteuid();
  if (S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return Opened::failed;
  }
  if (S_ISLNK(old.st_mode)) {
    // A symbolic link: replaced, unless it leads to the image.
    struct stat target {};
    if (fstatat(folder, name, &target, 0) == 0 && isImage(target, image)) return Opened::image;
    return Opened::replacing;
  }
  if (isImage(old, image)) return Opened::image;
  // What the user may not write stays a failure, as if it were written in
  // place: the owner's own bits tell, else the system is asked.
  errno = EACCES;
  const bool mayWrite =
      user == 0 ||
      (old.st_uid == user ? (old.st_mode & S_IWUSR) != 0
                          : faccessat(folder, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0);
  if (!mayWrite) return Opened::failed;
  // A regular file keeps its owner and permission bits; anything else gets a new file's.
  if (S_ISREG(old.st_mode)) {
    p.finalUser = old.st_uid;
    p.finalGroup = old.st_gid;
    p.finalMode = old.st_mode & 07777;
  }
  return Opened::replacing;
}

// Looks at what is under `name` in `folder`, by one status call that follows
// no link (the old file itself is never opened): created when nothing is,
// replacing when it is to be replaced, else kept (-n), image or failed.
Opened lookUp(Pending& p, int folder, const char* name, bool keep, const FileIdentity& image) {
  struct stat old {};
  if (fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) != 0) {
    p.expectExisting = false;
    return errno == ENOENT ? Opened::created : Opened::failed;  // else no permission to look, ...
  }
  p.expectExisting = true;
  if (keep) return Opened::kept;  // -n: whatever is there stays, the image included
  const Opened found = lookAtExisting(p, folder, name, old, image);
  p.replacing = found == Opened::replacing;
  return found;
}

// Opens the folder `name` of `parent`, never through a symbolic link.
int openFolderAt(int parent, const char* name) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  static std::atomic<bool> kernelLacksIt{false};  // the kernel's, for every job
  if (!kernelLacksIt.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = kFolder;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = syscall(SYS_openat2, parent, name, &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
    kernelLacksIt.store(
        true, std::memory_order_relaxed);  // an older kernel, or a filter that refuses the call
  }
#endif
  return openat(parent, name, kFolder | O_NOFOLLOW);
}

}  // namespace

FolderHandle openDestination(const char* path, bool utf8, bool make) {
  if (path[0] == '\0') return open(".", kFolder);
  if (make && !makeFolders(path, utf8)) return kNoFolder;  // errno tells the real cause
  return open(path, kFolder);
}

FolderHandle openFolderBelow(FolderHandle parent, const char* name, const char*, bool, bool make,
                             bool* created) {
  const int at = static_cast<int>(parent);
  if (created != nullptr) *created = false;
  if (parent == kNoFolder) {
    errno = ENOENT;
    return kNoFolder;
  }
  if (make) {
    if (mkdirat(at, name, 0777) == 0) {
      if (created != nullptr) *created = true;
    } else if (errno != EEXIST) {
      return kNoFolder;
    }
  }
  const int fd = openFolderAt(at, name);
  if (fd < 0 && errno == ELOOP) errno = ENOTDIR;  // a link of that name: no folder to enter
  return fd;
}

void closeFolder(FolderHandle folder) {
  if (folder == kNoFolder) return;
#ifdef O_TMPFILE
  for (Pending& p : slots) {
    int refused = static_cast<int>(folder);
    p.anonymousRefusedIn.compare_exchange_strong(refused, -1);
  }
#endif
  close(static_cast<int>(folder));
}

bool setFolderTime(FolderHandle folder, const char*, bool, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  return futimens(static_cast<int>(folder), times) == 0;
}

namespace {

Opened openOutputAlone(Pending& p, FolderHandle folderHandle, const char* name, const char* path,
                       bool, bool keep, const FileIdentity& image, const char*, int* fd) {
  const int folder = static_cast<int>(folderHandle);
  p.replacing = false;
  p.anonymous = false;
  p.keepExisting = keep;
  testPoint("open", path);
  const std::size_t length = std::strlen(name);
  if (length >= kNameRoom) {
    errno = ENAMETOOLONG;
    return Opened::failed;
  }
  std::memcpy(p.finalName, name, length + 1);
  static const uid_t user = geteuid();
  static const gid_t group = getegid();
  p.finalUser = user;
  p.finalGroup = group;
  p.finalMode = newFileMode();
  *fd = -1;
  p.pendingFolder = folder;
  p.pendingName[0] = '\0';
  p.imageIdentity = image;
  // Anonymous where the host can: no process can open, rename or
  // replace it before it is complete and named.
#ifdef O_TMPFILE
  const bool mayBeAnonymous =
      mayLinkAnonymous() && p.anonymousRefusedIn != folder && !testWithout("O_TMPFILE");
#else
  const bool mayBeAnonymous = false;
#endif
  // What is there (see lookUp). A run that writes new names goes on writing
  // new ones: an anonymous file's name is then first taken as free, and
  // looked at only if its link finds it taken.
  p.unlooked = !keep && !p.expectExisting && mayBeAnonymous;
  if (!p.unlooked) {
    const Opened found = lookUp(p, folder, name, keep, image);
    if (found != Opened::created && found != Opened::replacing) return found;
  }
  // The new file is made with no permission bit that its final ones lack, and
  // none for others until it is complete.
  p.createdMode = p.finalMode & 0600 & ~fileMask();
#ifdef O_TMPFILE
  if (mayBeAnonymous) {
    beginStep(p);
    *fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, p.createdMode);
    endStep(p, *fd >= 0 ? kOpen : kIdle);
    if (*fd >= 0) {
      p.anonymous = true;
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
      p.anonymousRefusedIn = folder;
      if (p.unlooked) {
        p.unlooked = false;
        const Opened found = lookUp(p, folder, name, keep, image);
        if (found != Opened::created && found != Opened::replacing) return found;
        p.createdMode = p.finalMode & 0600 & ~fileMask();
      }
    } else {
      return Opened::failed;
    }
  }
#endif
  if (*fd < 0) *fd = createTemporary(p, folder, p.createdMode);
  if (*fd < 0) return Opened::failed;
  return p.replacing ? Opened::replacing : Opened::created;
}

}  // namespace

namespace {

bool endOutputFileAlone(Pending& p, int fd, bool complete, std::uint64_t, std::time_t when,
                        int* error) {
  *error = 0;
  bool done = complete;
  const auto fail = [&] {
    if (done) *error = errno;
    done = false;
  };
  if (done && when != -1) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    futimens(fd, times);  // a time it cannot take is no failure
  }
  testPoint("close", p.finalName);
  bool linkedFinal = false;  // a new name linked straight to the anonymous file
#ifdef O_TMPFILE
  if (done && p.anonymous) {
    giveFinalAttributes(p, fd);
    testPoint("rename", p.finalName);
    if (!p.replacing) {
      beginStep(p);
      linkedFinal = linkDescriptor(fd, p.pendingFolder, p.finalName) == 0;
      endStep(p, linkedFinal ? kIdle : kOpen);
      if (linkedFinal) {
        p.expectExisting = false;
      } else if (errno != EEXIST || p.keepExisting) {
        fail();  // under -n a name that appeared meanwhile stays: the file is not written
      } else if (p.unlooked) {
        // The name was taken as free: what is there is looked at now, as
        // openOutput would have, before anything replaces it.
        p.expectExisting = true;
        struct stat old {};
        if (fstatat(p.pendingFolder, p.finalName, &old, AT_SYMLINK_NOFOLLOW) != 0) {
          fail();
        } else {
          const Opened found =
              lookAtExisting(p, p.pendingFolder, p.finalName, old, p.imageIdentity);
          if (found == Opened::image) errno = 0;  // the guard's refusal, no system error
          if (found != Opened::replacing) fail();
          if (done) giveFinalAttributes(p, fd);
        }
      }
      // Else a name that appeared meanwhile is replaced as any other.
    }
    if (done && !linkedFinal && !linkTemporary(p, fd)) fail();
  }
#endif
  if (done && !p.anonymous) {
    testPoint("rename", p.finalName);
    // The temporary name, there all along, must still hold the file written:
    // anything else under it (a link, another file) is never moved onto the
    // final name, and the file itself, wherever another process moved it,
    // keeps none of its bytes. (An anonymous file's temporary name is there
    // only from the link to the rename.)
    struct stat own {};
    if (fstat(fd, &own) != 0 || !temporaryHolds(p, own)) {
      fail();
      // First: an interruption from now on removes nothing under that name.
      p.pendingName[0] = '\0';  // not the run's to remove
      if (ftruncate(fd, 0) != 0) {
      }
    } else {
      giveFinalAttributes(p, fd);
    }
  }
  // The close is checked too: some hosts report a failed write only then.
  if (close(fd) != 0) fail();
  if (!done && linkedFinal) unlinkat(p.pendingFolder, p.finalName, 0);
  if (done && p.pendingName[0] != '\0') {
    beginStep(p);
    const int moved = p.keepExisting && !p.replacing
                          ? renameNoReplace(p)
                          : renameat(p.pendingFolder, p.pendingName, p.pendingFolder, p.finalName);
    if (moved == 0) p.pendingName[0] = '\0';
    endStep(p, kOpen);
    if (moved != 0) fail();
  }
  if (!done && p.pendingName[0] != '\0') unlinkat(p.pendingFolder, p.pendingName, 0);
  settle(p);
  p.pendingName[0] = '\0';
  p.replacing = false;
  p.anonymous = false;
  return done;
}

// The first free slot, taken; null when every slot is taken.
Pending* takeSlot() {
  for (Pending& p : slots) {
    bool taken = false;
    if (p.taken.compare_exchange_strong(taken, true)) return &p;
  }
  return nullptr;
}

}  // namespace

Opened openOutput(FolderHandle folderHandle, const char* name, const char* path, bool utf8,
                  bool keep, const FileIdentity& image, const char* imagePath, int* fd) {
  Pending* p = takeSlot();
  if (p == nullptr) {
    errno = EMFILE;
    return Opened::failed;
  }
  const Opened opened =
      openOutputAlone(*p, folderHandle, name, path, utf8, keep, image, imagePath, fd);
  if (opened == Opened::created || opened == Opened::replacing) {
    p->fd = *fd;
  } else {
    p->taken = false;
  }
  return opened;
}

bool endOutputFile(int fd, bool complete, std::uint64_t size, std::time_t when, int* error) {
  for (Pending& p : slots) {
    if (!p.taken || p.fd != fd) continue;
    // The descriptor is closed below: from then on another job may open its
    // own under the same number, which must find its own slot.
    p.fd = -1;
    const bool done = endOutputFileAlone(p, fd, complete, size, when, error);
    p.taken = false;
    return done;
  }
  *error = EBADF;
  return false;
}

void removeOutputOnInterrupt() {
  // A write past the file-size limit fails (EFBIG) and is reported, instead
  // of ending the run in the middle of a file.
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, signal);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    // A signal the run was started to ignore stays ignored, as for nohup.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool copyFileBytes(int from, std::uint64_t offset, std::uint64_t length, int fd,
                   std::uint8_t* buffer, std::size_t room) {
#ifdef __linux__
  // In the kernel first: no byte passes through this process.
  auto at = static_cast<off_t>(offset);
  while (length > 0 && !testWithout("copy_file_range")) {
    const std::size_t piece = length < (1u << 30) ? static_cast<std::size_t>(length) : 1u << 30;
    const ssize_t copied = copy_file_range(from, &at, fd, nullptr, piece, 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied <= 0) break;  // not between these files: read and write them instead
    length -= static_cast<std::uint64_t>(copied);
  }
  offset = static_cast<std::uint64_t>(at);
#endif
  while (length > 0) {
    const std::size_t piece = length < room ? static_cast<std::size_t>(length) : room;
    const ssize_t got = pread(from, buffer, piece, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || !writeAll(fd, buffer, static_cast<std::size_t>(got))) return false;
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::uint64_t>(got);
  }
  return true;
}

std::FILE* readBackOutput(int fd) {
  const int copy = dup(fd);
  if (copy < 0) return nullptr;
  std::FILE* stream = fdopen(copy, "rb");
  if (stream == nullptr) close(copy);
  return stream;
}

bool readFileBytes(int from, std::uint64_t offset, std::uint8_t* dest, std::size_t size) {
  while (size > 0) {
    const ssize_t got = pread(from, dest, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    dest += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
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

bool writePieces(int fd, const Piece* pieces, int count) {
#ifdef IOV_MAX
  constexpr int kMostPieces = IOV_MAX < 1024 ? IOV_MAX : 1024;  // the most one writev takes
#else
  constexpr int kMostPieces = 16;
#endif
  iovec gathered[kMostPieces];
  for (int at = 0; at < count;) {
    int batch = 0;
    for (; batch < kMostPieces && at < count; ++at) {
      if (pieces[at].size == 0) continue;
      gathered[batch].iov_base = const_cast<std::uint8_t*>(pieces[at].bytes);
      gathered[batch++].iov_len = pieces[at].size;
    }
    // A short write leaves the rest of the batch: go on from where it stopped.
    for (int first = 0; first < batch;) {
      const ssize_t written = writev(fd, gathered + first, batch - first);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      auto left = static_cast<std::size_t>(written);
      while (first < batch && left >= gathered[first].iov_len) left -= gathered[first++].iov_len;
      if (first < batch) {
        gathered[first].iov_base = static_cast<std::uint8_t*>(gathered[first].iov_base) + left;
        gathered[first].iov_len -= left;
      }
    }
  }
  return true;
}

bool isTerminal(int fd) { return isatty(fd) == 1; }

int codePageToUtf8(const char* text, int length, char* out, int capacity) {
  int written = 0;
  written = length < capacity - 1 ? length : capacity - 1;
  for (int k = 0; k < written; ++k) out[k] = text[k];
  out[written] = '\0';
  return written;
}

void rememberCommandLine(int, char**) {}

const char* commandLineUtf8(const char* text) { return text; }

bool userEncodingIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf-8") == 0 ||
          std::strcmp(codeset, "UTF8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool userLanguageIsJapanese() { return false; }

void keepStandardStreamsBinary() {}

void keepWritingOnClosedPipe() { std::signal(SIGPIPE, SIG_IGN); }

long programPath(char* out, std::size_t capacity) {
  return static_cast<long>(readlink("/proc/self/exe", out, capacity));
}

bool isFolder(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool isFolderPath(const char* path, bool) { return isFolder(path); }

SourceRead readSource(const char* path, bool, bool inFolder, std::uint8_t* dest, std::size_t room) {
  SourceRead got{};
  // In a folder, a FIFO without a writer must not hold the open.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | (inFolder ? O_NONBLOCK : 0));
  if (fd < 0) return got;
  got.opened = true;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    got.failed = true;
  } else {
    got.folder = S_ISDIR(status.st_mode);
    got.special = inFolder && !got.folder && !S_ISREG(status.st_mode);
    got.timed = true;
    got.modified = status.st_mtime;
    got.identified = S_ISREG(status.st_mode);
    got.device = static_cast<std::uint64_t>(status.st_dev);
    got.inode = static_cast<std::uint64_t>(status.st_ino);
  }
  while (!got.folder && !got.special && !got.failed) {
    if (got.size == room) {
      std::uint8_t past = 0;
      const ssize_t extra = read(fd, &past, 1);
      got.failed = extra < 0 && errno != EINTR;
      got.more = extra > 0;
      if (extra < 0 && errno == EINTR) continue;
      break;
    }
    const ssize_t n = read(fd, dest + got.size, room - got.size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      got.failed = n < 0;
      break;
    }
    got.size += static_cast<std::size_t>(n);
  }
  const int error = errno;
  close(fd);
  errno = error;
  return got;
}

bool listFolder(const char* path, bool, bool (*each)(void* context, const char* name),
                void* context) {
  DIR* folder = opendir(path);
  if (folder == nullptr) return false;
  bool whole = true;
  errno = 0;
  for (const dirent* entry; whole && (entry = readdir(folder)) != nullptr;) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    whole = each(context, entry->d_name);
  }
  if (errno != 0) whole = false;
  closedir(folder);
  return whole;
}

void expandOperand(const char* path, void (*visit)(void* context, const char* path),
                   void* context) {
  visit(context, path);
}

bool sameOpenFile(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool readFolder(const char* path, void (*visit)(void* context, const char* name, FolderItem item),
                void* context) {
  DIR* folder = opendir(path);
  if (folder == nullptr) return false;
  const int at = dirfd(folder);
  errno = 0;
  for (const dirent* entry; (entry = readdir(folder)) != nullptr; errno = 0) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat status {};
    FolderItem item = FolderItem::other;
    if (fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(status.st_mode)) {
        item = FolderItem::folder;
      } else if (S_ISREG(status.st_mode)) {
        item = FolderItem::file;
      } else if (S_ISLNK(status.st_mode) && fstatat(at, name, &status, 0) == 0) {
        item = S_ISDIR(status.st_mode)   ? FolderItem::linkedFolder
               : S_ISREG(status.st_mode) ? FolderItem::file
                                         : FolderItem::other;
      }
    }
    visit(context, name, item);
  }
  const int error = errno;
  closedir(folder);
  errno = error;
  return error == 0;
}

bool isOpenDescriptor(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

std::FILE* openTemporaryFile() {
  // In TMPDIR where the user names one (the C library's tmpfile does not
  // look), removed at once so that nothing is left behind whatever happens.
  const char* folder = std::getenv("TMPDIR");
  char name[4096];
  if (folder == nullptr || folder[0] == '\0' ||
      std::snprintf(name, sizeof name, "%s/d88unpack-XXXXXX", folder) >=
          static_cast<int>(sizeof name)) {
    return std::tmpfile();
  }
  const int fd = mkstemp(name);
  if (fd < 0) return nullptr;
  unlink(name);
  std::FILE* file = fdopen(fd, "w+b");
  if (file == nullptr) close(fd);
  return file;
}

namespace {

// A FILE that cannot be positioned (a FIFO, a pipe, a device), held open for
// the run once read: while it is, an entry whose name reaches the FIFO opens
// it for writing and finds the image, which is never written over.
std::FILE* heldStream = nullptr;

// Makes `fd`, opened without waiting on a FIFO or a device of `status`, a
// descriptor that reads the stream to its end: a FIFO once its writer came, as
// cat waits for it; a device as it gives its bytes. A terminal is refused, as
// for standard input. -1 when it fails (`found` tells why).
int openStream(int fd, const struct stat& status, FoundImage* found) {
  if (isatty(fd)) {
    found->terminal = true;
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
    found->error = errno;
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::FILE* openImageFile(const char* path, FoundImage* found) {
  *found = FoundImage{false, {false, 0, 0}, 0, 0, false, false};
  // Opened without waiting: neither a FIFO nor a device can hold it here.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (fd < 0) {
    found->error = errno;
    return nullptr;
  }
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    found->error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    close(fd);
    return nullptr;
  }
  if (S_ISREG(status.st_mode)) {
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) {
      close(fd);
      return nullptr;
    }
    found->inPlace = true;
    found->identity = identityOf(fd);
    found->size = static_cast<std::uint64_t>(status.st_size);
    return stream;
  }
  // A stream that cannot be positioned: copied as standard input is.
  fd = openStream(fd, status, found);
  if (fd < 0) return nullptr;
  std::FILE* from = fdopen(fd, "rb");
  if (from == nullptr) {
    found->error = errno;
    close(fd);
    return nullptr;
  }
  heldStream = from;
  found->identity = {true, static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino)};
  return from;
}

const char* expandImagePath(const char* path, bool* several) {
  *several = false;
  return path;
}
