#include "many.h"

#include <cerrno>
#include <cstdint>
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

// What a file of the collection is, told before any is run.
enum class Kind : std::uint8_t { image, foreign, namedForeign, tooLong };

// One file of the collection as the run takes it, and what came of it.
struct Task {
  const char* path = nullptr;
  Kind kind = Kind::image;
  std::string folder;  ///< an image's own folder below the destination
  bool first = false;  ///< the first image file: its file line stands alone
  int status = 0;
  int disks = 0;
  int images = 0;  ///< the images the file holds
  std::uint64_t written = 0;
  std::vector<const char*> matched;  ///< the NAME patterns that matched in it
};

// Runs `task` in `job`: an image file into its folder, its listing led by its
// file line; a named file that holds no image is reported.
void runTask(Job& job, const Options& base, Task& task) {
  switch (task.kind) {
    case Kind::foreign:
      return;
    case Kind::namedForeign:
      reportNotADiskImage(task.path);
      task.status = 1;
      return;
    case Kind::tooLong:
      reportOpenFailure(task.path, ENAMETOOLONG);
      task.status = 1;
      return;
    case Kind::image:
      break;
  }
  job.options = base;
  job.options.imagePath = task.path;
  job.options.names = job.options.nameOptions;  // the job's own: a run reorders them
  job.acrossFiles = true;
  job.fileFolder = task.folder.c_str();
  nameListedFile(job.listing, task.path, nullptr, base.utf8);
  if (!base.json && base.sink != Sink::standardOutput) printFileLine(base, task.path, task.first);
  task.status = runImageFile(job);
  task.disks = job.disksRead;
  task.written = job.budget.files;
  task.images = job.imageCount;
  task.matched.assign(job.names.patterns, job.names.patterns + job.names.matched);
  job.fileFolder = nullptr;
  nameListedFile(job.listing, nullptr, nullptr, false);
}

// Reports each -d item that selects none of the first `most` images, and
// each NAME that no file of `tasks` matched; true when there was one.
bool reportUnselected(const Options& base, int most, const std::vector<Task>& tasks) {
  bool any = false;
  const std::uint64_t present = most >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << most) - 1;
  for (int list = 0; list < base.diskListCount; ++list) {
    for (const char* p = base.diskLists[list]; *p != '\0';) {
      const char* item = p;
      std::uint64_t selected = 0;
      if (!parseDiskItem(&p, &selected)) break;  // parsed once already: cannot happen
      if ((selected & present) == 0) {
        reportNotInFile(item, static_cast<int>(p - item));
        any = true;
      }
      if (*p == ',') ++p;
    }
  }
  for (int k = 0; k < base.nameOptionCount; ++k) {
    const char* pattern = base.nameOptions[k];
    bool found = false;
    for (const Task& task : tasks) {
      for (const char* matched : task.matched) found = found || matched == pattern;
    }
    if (!found) {
      reportNotFound(base.utf8 ? commandLineUtf8(pattern) : pattern);
      any = true;
    }
  }
  return any;
}

}  // namespace

int runMany(Job* jobs, int jobCount) {
  (void)jobCount;
  Job& job = jobs[0];
  const Options base = job.options;
  Collection collection;
  for (int k = 0; k < base.operandCount; ++k) collect(&collection, base.operands[k]);
  // Which files hold images, told by content as the run tells them, and
  // their folders, given in the collection's order.
  const std::size_t count = collection.files.size();
  std::vector<Task> tasks;
  tasks.reserve(count);
  FileFolders taken;
  D88Image& reader = job.image;
  bool first = true;
  for (std::size_t k = 0; k < count; ++k) {
    const char* path = pathOf(collection, k);
    Kind kind = Kind::image;
    reader.setGeometry(base.geometryGiven ? &base.geometry : nullptr);
    reader.setContainer(base.container);
    if (std::strlen(path) > kMaxListedFilePath) {
      kind = Kind::tooLong;
    } else if (reader.open(path) && holdsNoImage(reader)) {
      // A file that cannot be opened is the run's to report.
      kind = collection.files[k].named ? Kind::namedForeign : Kind::foreign;
    }
    Task task;
    task.path = path;
    task.kind = kind;
    if (kind == Kind::image) task.folder = folderFor(&taken, path);
    task.first = kind == Kind::image && first;
    tasks.push_back(task);
    if (kind == Kind::image) first = false;
  }
  reader.open(nullptr);
  for (Task& task : tasks) runTask(job, base, task);
  ManyTally tally{0, 0, 0, collection.passedOver, collection.unread};
  // Each -d item that selects no image of any file, and each NAME that
  // matched in none, told once.
  int most = 0;
  for (const Task& task : tasks) most = task.images > most ? task.images : most;
  if (reportUnselected(base, most, tasks)) ++tally.failed;
  for (const Task& task : tasks) {
    if (task.kind == Kind::image) ++tally.imageFiles;
    if (task.kind == Kind::foreign) ++tally.passedOver;
    if (task.status != 0) ++tally.failed;
    tally.disks += task.disks;
    tally.filesWritten += static_cast<long>(task.written);
  }
  reportManyTally(tally);
  return tally.failed > 0 ? 1 : 0;
}
