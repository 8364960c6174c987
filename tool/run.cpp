#include "run.h"

#include <cstdio>
#include <cstring>

#include "disk_image.h"
#include "file_system.h"
#include "image_input.h"
#include "listing.h"
#include "messages.h"
#include "output_file.h"
#include "shift_jis.h"
#include "volume.h"
#include "walk.h"

namespace {

OutputFolder folder;
Volume volume;
char diskName[decodedSize(16)];

// Appends a slash to a folder path that does not end in one; "" stays the
// current folder. `path` has room: it holds at most kMaxDirectoryLength bytes
// and a disk's number.
void endInSlash(char* path) {
  const std::size_t end = std::strlen(path);
  if (end > 0 && path[end - 1] != '/' && path[end - 1] != '\\') {
    path[end] = '/';
    path[end + 1] = '\0';
  }
}

// Sets `folder` to `directory` (null: the current folder), then, with `disk`
// above 0, its folder for that disk; creates it when files are to be written.
// A folder that cannot be made is reported once, like a file.
bool prepareFolder(const Options& options, const char* directory, int disk) {
  std::snprintf(folder.path, sizeof folder.path, "%s", directory != nullptr ? directory : "");
  if (disk > 0) {
    endInSlash(folder.path);
    const std::size_t end = std::strlen(folder.path);
    std::snprintf(folder.path + end, sizeof folder.path - end, "%02d", disk);
  }
  folder.usable = true;
  if (folder.path[0] != '\0' && options.sink == Sink::files &&
      !makeFolders(folder.path, options.utf8)) {
    reportWriteFailure(folder.path, messageEncoding(options.utf8));
    folder.usable = false;
  }
  endInSlash(folder.path);  // files go below it
  return folder.usable;
}

// Mounts the file system that `layout` asks for on the current image, or
// under -F auto the first that the image holds.
bool mountLayout(Layout layout) {
  switch (layout) {
    case Layout::flat: return mountVolume(diskImage, FileSystem::flat, false, &volume);
    case Layout::fat: return mountVolume(diskImage, FileSystem::fat, false, &volume);
    case Layout::n88basic: return mountVolume(diskImage, FileSystem::n88basic, false, &volume);
    case Layout::hubasic: return mountVolume(diskImage, FileSystem::hubasic, false, &volume);
    case Layout::automatic:
      return mountVolume(diskImage, FileSystem::fat, true, &volume) ||
             mountVolume(diskImage, FileSystem::n88basic, false, &volume) ||
             mountVolume(diskImage, FileSystem::hubasic, false, &volume) ||
             mountVolume(diskImage, FileSystem::flat, false, &volume);
  }
  return false;
}

// The file system's name in "disk N: no KIND volume".
const char* volumeKind(Layout layout) {
  return layout == Layout::fat ? "FAT" : layout == Layout::n88basic ? "N88-BASIC" : "Hu-BASIC";
}

// -v and --json: the current image, numbered from 1, before its entries.
void describeDisk(const Options& options, int number, const char* layout) {
  const char* name = diskImage.diskName();
  if (options.utf8) {
    decodeShiftJis(name, diskName, sizeof diskName);
    name = diskName;
  }
  const ListedDisk disk{number,
                        diskImage.imageOffset(),
                        diskImage.diskSize(),
                        diskImage.mediaType(),
                        diskImage.writeProtected(),
                        name,
                        layout};
  if (options.json) {
    printDiskJson(disk, options.utf8);
  } else if (options.verbose) {
    printDiskLine(disk);
  }
}

}  // namespace

int runImageFile(Options& options) {
  const MessageEncoding encoding = messageEncoding(options.utf8);
  if (!openImageInput(diskImage, options.imagePath)) {
    reportOpenFailure(encoding);
    return 1;
  }
  NameSelection names{options.names, options.nameCount, 0};
  const Extractor run{options.sink,
                      options.noClobber,
                      imageFile(isStandardInput(options.imagePath) ? nullptr : options.imagePath),
                      &names,
                      options.utf8,
                      options.json};
  // With -u every path is UTF-8, the destination's too.
  const char* directory = options.directory;
  if (directory != nullptr && options.utf8) {
    directory = commandLineUtf8(directory);
    if (std::strlen(directory) > kMaxDirectoryLength) directory = options.directory;
  }
  bool allWritten = options.perDisk || prepareFolder(options, directory, 0);
  const int count = diskImage.imageCount();
  for (int index = 0; index < count; ++index) {
    if ((options.disks >> index & 1) == 0) continue;
    diskImage.selectImage(index);
    if (options.perDisk) allWritten = prepareFolder(options, directory, index + 1) && allWritten;
    const bool mounted = mountLayout(options.layout);
    if (options.sink != Sink::standardOutput) {
      describeDisk(options, index + 1, mounted ? fileSystemName(volume.system) : "none");
    }
    if (mounted) {
      allWritten = listAndExtractVolume(run, folder, index + 1, volume) && allWritten;
    } else {
      reportNoVolume(index + 1, volumeKind(options.layout));
      allWritten = false;
    }
  }
  for (int k = names.matched; k < names.count; ++k) {
    const char* text = names.patterns[k];
    reportNotFound(options.utf8 ? commandLineUtf8(text) : text);
    allWritten = false;
  }
  // A listing that could not be written is a failure too (a full disk, a closed pipe).
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    reportWriteFailure("standard output", encoding);
    allWritten = false;
  }
  return allWritten ? 0 : 1;
}
