#include "run.h"

#include <cstdio>
#include <cstring>

#include "disk_image.h"
#include "extract.h"
#include "file_system.h"
#include "image_input.h"
#include "messages.h"

namespace {

OutputFolder folder;

// The media-type byte as the header's makers name it.
const char* mediaName(std::int32_t media, char (&hex)[8]) {
  switch (media) {
    case 0x00: return "2D";
    case 0x10: return "2DD";
    case 0x20: return "2HD";
    case 0x30: return "1D";
    case 0x40: return "1DD";
    default:
      std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(media & 0xFF));
      return hex;
  }
}

// -v: the current image, numbered from 1, before its entries.
void printDiskLine(int number) {
  char hex[8];
  std::printf("DISK:%02d OFFSET:%08x SIZE:%08x MEDIA:%s PROTECTED:%s NAME:%s\n", number,
              static_cast<unsigned>(diskImage.imageOffset()),
              static_cast<unsigned>(diskImage.diskSize()), mediaName(diskImage.mediaType(), hex),
              diskImage.writeProtected() ? "yes" : "no", diskImage.diskName());
}

// Sets `folder` to `directory` (null: the current folder), then, with `disk`
// above 0, its folder for that disk; creates it when files are to be written.
// A folder that cannot be made is reported once, like a file.
bool prepareFolder(const Options& options, int disk) {
  const char* base = options.directory != nullptr ? options.directory : "";
  const std::size_t length = std::strlen(base);
  const bool slash = length == 0 || base[length - 1] == '/' || base[length - 1] == '\\';
  if (disk > 0) {
    std::snprintf(folder.path, sizeof folder.path, "%s%s%02d", base, slash ? "" : "/", disk);
  } else if (length > 0) {
    std::snprintf(folder.path, sizeof folder.path, "%s", base);
  } else {
    folder.path[0] = '\0';
  }
  folder.usable = true;
  if (folder.path[0] != '\0' && options.sink == Sink::files && !makeFolders(folder.path)) {
    reportWriteFailure(folder.path);
    folder.usable = false;
  }
  // Files go below it: the prefix ends in a slash.
  const std::size_t end = std::strlen(folder.path);
  if (end > 0 && folder.path[end - 1] != '/' && folder.path[end - 1] != '\\') {
    folder.path[end] = '/';
    folder.path[end + 1] = '\0';
  }
  return folder.usable;
}

}  // namespace

int runImageFile(Options& options) {
  if (!openImageInput(diskImage, options.imagePath)) {
    reportOpenFailure();
    return 1;
  }
  NameSelection names{options.names, options.nameCount, 0};
  const Extractor run{options.sink, options.noClobber,
                      imageFile(isStandardInput(options.imagePath) ? nullptr : options.imagePath),
                      &names};
  bool allWritten = options.perDisk || prepareFolder(options, 0);
  const int count = diskImage.imageCount();
  for (int index = 0; index < count; ++index) {
    if ((options.disks >> index & 1) == 0) continue;
    diskImage.selectImage(index);
    if (options.perDisk) allWritten = prepareFolder(options, index + 1) && allWritten;
    if (options.verbose && options.sink != Sink::standardOutput) printDiskLine(index + 1);
    allWritten = listAndExtract(run, folder) && allWritten;
  }
  for (int k = names.matched; k < names.count; ++k) {
    reportNotFound(names.patterns[k]);
    allWritten = false;
  }
  // A listing that could not be written is a failure too (a full disk, a closed pipe).
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    reportWriteFailure("standard output");
    allWritten = false;
  }
  return allWritten ? 0 : 1;
}
