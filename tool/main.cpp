// d88unpack: lists the root directory of every disk image in a D88 file and
// extracts each entry's file into the current folder.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>

#include "disk_image.h"
#include "extract.h"
#include "messages.h"

D88Image diskImage;

int main(int argc, char** argv) {
#ifdef _WIN32
  // The listing and the messages are the same bytes on every system: no "\r" added.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  if (argc != 2) {
    reportUsage(argc > 0 && argv[0] != nullptr ? argv[0] : "d88unpack");
    return 1;
  }
  if (!diskImage.open(argv[1])) {
    reportOpenFailure();
    return 1;
  }
  bool allWritten = true;
  const int count = diskImage.imageCount();
  for (int index = 0; index < count; ++index) {
    diskImage.selectImage(index);
    allWritten = listAndExtract(argv[1]) && allWritten;
  }
  // A listing that could not be written is a failure too (a full disk, a closed pipe).
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    reportWriteFailure("standard output");
    allWritten = false;
  }
  return allWritten ? 0 : 1;
}
