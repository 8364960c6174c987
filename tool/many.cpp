#include "many.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bounded_output.h"
#include "collection.h"
#include "file_folders.h"
#include "host/host.h"
#include "job.h"
#include "messages.h"
#include "run.h"
#include "terminal_name.h"

namespace {

// True when the reader found nothing in the open file that the run would read:
// no container, or an empty one too short to be any, and no archive either.
bool holdsNoImage(const D88Image& image) {
  if (image.archive() != Archive::none) return false;
  return image.container() == Container::none ||
         (image.imageCount() == 0 && image.containerProblem() == ContainerProblem::none);
}

// The line that names the file before its disks in the listing: "PATH:", as
// ls names a folder; with -L after an empty line, but for the first.
void printFileLine(const Options& options, const char* path, bool first) {
  std::string line = options.longListing && !first ? "\n" : "";
  line += path;
  if (isTerminal(1)) {
    line.resize(static_cast<std::size_t>(
        maskControls(&line[0], static_cast<int>(line.size()), maskingFor(options.utf8))));
  }
  line += ":\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int runMany(Job* jobs, int jobCount) {
  (void)jobCount;
  Job& job = jobs[0];
  const Options base = job.options;
  Collection collection;
  for (int k = 0; k < base.operandCount; ++k) collect(&collection, base.operands[k]);
  ManyTally tally{0, 0, 0, collection.passedOver, collection.unread};
  // Which files hold images, told by content as the run tells them, and
  // their folders, given in the collection's order.
  const std::size_t count = collection.files.size();
  std::vector<bool> images(count, false);
  std::vector<std::string> folders(count);
  FileFolders taken;
  D88Image& reader = job.image;
  for (std::size_t k = 0; k < count; ++k) {
    const char* path = pathOf(collection, k);
    if (std::strlen(path) > kMaxListedFilePath) {
      reportOpenFailure(path, ENAMETOOLONG);
      ++tally.failed;
      continue;
    }
    reader.setGeometry(base.geometryGiven ? &base.geometry : nullptr);
    reader.setContainer(base.container);
    // A file that cannot be opened is the run's to report.
    if (reader.open(path) && holdsNoImage(reader)) {
      if (collection.files[k].named) {
        reportNotADiskImage(path);
        ++tally.failed;
      } else {
        ++tally.passedOver;
      }
      continue;
    }
    images[k] = true;
    folders[k] = folderFor(&taken, path);
  }
  reader.open(nullptr);
  const bool fileLines = !base.json && base.sink != Sink::standardOutput;
  bool first = true;
  for (std::size_t k = 0; k < count; ++k) {
    if (!images[k]) continue;
    job.options = base;
    job.options.imagePath = pathOf(collection, k);
    job.fileFolder = folders[k].c_str();
    nameListedFile(job.listing, job.options.imagePath, nullptr, base.utf8);
    if (fileLines) printFileLine(base, job.options.imagePath, first);
    first = false;
    const int status = runImageFile(job);
    ++tally.imageFiles;
    tally.disks += job.disksRead;
    tally.filesWritten += static_cast<long>(job.budget.files);
    if (status != 0) ++tally.failed;
  }
  job.fileFolder = nullptr;
  nameListedFile(job.listing, nullptr, nullptr, false);
  reportManyTally(tally);
  return tally.failed > 0 ? 1 : 0;
}
