#include "many.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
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

// The longest folder name of a file: as long as a file's name.
constexpr int kMaxFolderName = 256;

// True when the reader found nothing in the open file that the run would read:
// no container, or an empty one too short to be any, and no archive either.
bool holdsNoImage(const D88Image& image) {
  if (image.archive() != Archive::none) return false;
  return image.container() == Container::none ||
         (image.imageCount() == 0 && image.containerProblem() == ContainerProblem::none);
}

// What a file of the collection is, told before any is run.
enum class Kind : std::uint8_t { image, foreign, namedForeign, tooLong };

// One file of the collection as the run takes it, and what came of it.
struct Task {
  const char* path = nullptr;
  Kind kind = Kind::image;
  std::string folder;     ///< an image's own folder below the destination
  std::string shownPath;  ///< the path as messages show it, before each about the image
  bool first = false;     ///< the first image file: its file line stands alone
  bool named = false;     ///< named on the command line, not found in a folder
  int status = 0;
  int disks = 0;
  int images = 0;  ///< the images the file holds
  std::uint64_t written = 0;
  std::vector<const char*> matched;  ///< the NAME patterns that matched in it
};

// How every job of the run shows what it lists: the process's standard
// output, wherever a job writes meanwhile.
struct Shown {
  bool terminal;  ///< standard output is a terminal
  Masking masking;
};

// The line that names the file before its disks in the listing: "PATH:", as
// ls names a folder; with -L after an empty line, but for the first file.
std::string fileLineOf(const Options& options, const Shown& shown, const Task& task) {
  std::string line = options.longListing && !task.first ? "\n" : "";
  std::string path = task.path;
  if (shown.terminal) {
    path.resize(static_cast<std::size_t>(
        maskControls(&path[0], static_cast<int>(path.size()), shown.masking)));
  }
  return line + path + ":\n";
}

// Runs `task` in `job`: an image file into its folder, its listing led by its
// file line and its messages by its path; a named file that holds no image
// is reported.
void runTask(Job& job, const Options& base, const Shown& shown, Task& task) {
  switch (task.kind) {
    case Kind::foreign:
      return;
    case Kind::namedForeign:
      reportNotADiskImage(job.report, task.path);
      task.status = 1;
      return;
    case Kind::tooLong:
      reportOpenFailure(job.report, task.path, ENAMETOOLONG);
      task.status = 1;
      return;
    case Kind::image:
      break;
  }
  job.options = base;
  job.options.imagePath = task.path;
  job.options.names = job.options.nameOptions;  // the job's own: a run reorders them
  job.acrossFiles = true;
  job.noImageIsQuiet = !task.named;
  job.fileFolder = task.folder.c_str();
  job.report.prefix = task.shownPath.c_str();
  if (shown.terminal) listForTerminal(job.listing, shown.masking);
  job.longListing.diskPrinted = false;  // the file line stands before its first disk
  nameListedFile(job.listing, task.path, nullptr, base.utf8);
  const std::string fileLine = fileLineOf(base, shown, task);
  job.fileLine = !base.json && base.sink != Sink::standardOutput ? fileLine.c_str() : nullptr;
  task.status = runImageFile(job);
  if (job.heldNoImage) task.kind = Kind::foreign;  // an archive of no disk image
  task.disks = job.disksRead;
  task.written = job.budget.files;
  task.images = job.imageCount;
  task.matched.assign(job.names.patterns, job.names.patterns + job.names.matched);
  job.fileFolder = nullptr;
  job.fileLine = nullptr;
  job.report.prefix = nullptr;
  nameListedFile(job.listing, nullptr, nullptr, false);
}

// Runs `work` on each of the first `jobCount` jobs at once, each on a thread
// of its own but the first, which runs on this one; no more jobs than
// `tasks` call for.
template <typename Work>
void atOnce(Job* const* jobs, int jobCount, std::size_t tasks, const Work& work) {
  std::vector<std::thread> threads;
  const std::size_t used =
      tasks < static_cast<std::size_t>(jobCount) ? tasks : static_cast<std::size_t>(jobCount);
  for (std::size_t j = 1; j < used; ++j) threads.emplace_back(work, std::ref(*jobs[j]));
  work(*jobs[0]);
  for (std::thread& thread : threads) thread.join();
}

// Copies what `from` holds to `to`, from its start.
void copyStream(std::FILE* from, std::FILE* to) {
  std::fflush(from);
  std::rewind(from);
  char piece[65536];
  for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, from)) > 0;) {
    std::fwrite(piece, 1, got, to);
  }
  std::fflush(to);
}

// A task's output held until its turn: its temporary files, once it is done.
struct Held {
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;  ///< `out` itself where the two streams are one log
  bool done = false;
};

// The tasks run by `jobCount` jobs at once, the output the same as one job
// running them in order: the job whose task is next in order writes to the
// process's streams as it goes; the others write into temporary files of
// their own, copied out in order as the tasks before theirs end, by whichever
// job ends the one they waited for. Where standard output and standard error
// are one log, a task's temporary file holds both, so that they interleave as
// they would have. A job runs at most a few tasks ahead of the one whose
// output comes next, so that the files held stay few.
void runAtOnce(Job* const* jobs, int jobCount, const Options& base, const Shown& shown,
               std::vector<Task>& tasks) {
  std::FILE* const out = jobs[0]->output.out;
  std::FILE* const err = jobs[0]->output.err;
  const bool oneLog = sameOpenFile(fileno(out), fileno(err));
  const std::size_t ahead = 4 * static_cast<std::size_t>(jobCount);
  std::vector<Held> held(tasks.size());
  std::atomic<std::size_t> next{0};
  std::mutex turnLock;
  std::condition_variable turnTaken;
  std::size_t turn = 0;  // the task whose output comes next
  // With `turnLock` held: task k is done; the outputs now in order go out.
  const auto end = [&](std::size_t k, std::FILE* ownOut, std::FILE* ownErr) {
    held[k] = Held{ownOut, ownErr, true};
    for (; turn < held.size() && held[turn].done; ++turn) {
      Held& h = held[turn];
      if (h.out == nullptr) continue;  // written as it went
      copyStream(h.out, out);
      if (h.err != h.out) copyStream(h.err, err);
      std::fclose(h.out);
      if (h.err != h.out) std::fclose(h.err);
      h = Held{nullptr, nullptr, true};
    }
    turnTaken.notify_all();
  };
  const auto work = [&](Job& job) {
    for (std::size_t k; (k = next.fetch_add(1)) < tasks.size();) {
      bool head = false;
      {
        std::unique_lock<std::mutex> lock(turnLock);
        turnTaken.wait(lock, [&] { return k < turn + ahead; });
        head = turn == k;
      }
      std::FILE* ownOut = head ? nullptr : openTemporaryFile();
      std::FILE* ownErr = ownOut == nullptr || oneLog ? ownOut : openTemporaryFile();
      if (ownOut == nullptr || ownErr == nullptr) {
        // Live: at once as the head, else (no temporary file) once its turn comes.
        if (ownOut != nullptr) std::fclose(ownOut);
        {
          std::unique_lock<std::mutex> lock(turnLock);
          turnTaken.wait(lock, [&] { return turn == k; });
        }
        job.output.out = out;
        job.output.err = err;
        runTask(job, base, shown, tasks[k]);
        std::fflush(out);
        std::fflush(err);
        ownOut = ownErr = nullptr;
      } else {
        job.output.out = ownOut;
        job.output.err = ownErr;
        runTask(job, base, shown, tasks[k]);
      }
      const std::lock_guard<std::mutex> lock(turnLock);
      end(k, ownOut, ownErr);
    }
    job.output.out = out;
    job.output.err = err;
  };
  atOnce(jobs, jobCount, tasks.size(), work);
}

// Reports each -d item that selects none of the first `most` images, and
// each NAME that no file of `tasks` matched; true when there was one.
bool reportUnselected(Reporter& report, const Options& base, int most,
                      const std::vector<Task>& tasks) {
  bool any = reportDisksNotIn(report, base, most);
  for (int k = 0; k < base.nameOptionCount; ++k) {
    const char* pattern = base.nameOptions[k];
    bool found = false;
    for (const Task& task : tasks) {
      for (const char* matched : task.matched) found = found || matched == pattern;
    }
    if (!found) {
      reportNotFound(report, base.utf8 ? commandLineUtf8(pattern) : pattern);
      any = true;
    }
  }
  return any;
}

}  // namespace

int runMany(Job* const* jobs, int jobCount) {
  Job& job = *jobs[0];
  const Options base = job.options;
  const MessageSettings& messages = *job.report.settings;
  Collection collection;
  for (int k = 0; k < base.operandCount; ++k) collect(&collection, base.operands[k], job.report);
  // Which files hold images, told by content as the run tells them, and
  // their folders, given in the collection's order.
  const std::size_t count = collection.files.size();
  std::vector<Task> tasks(count);
  // Each file told by its jobs at once, each with its own reader.
  std::atomic<std::size_t> next{0};
  const auto tell = [&](Job& teller) {
    D88Image& reader = teller.image;
    for (std::size_t k; (k = next.fetch_add(1)) < count;) {
      Task& task = tasks[k];
      task.path = pathOf(collection, k);
      task.named = collection.files[k].named;
      reader.setGeometry(base.geometryGiven ? &base.geometry : nullptr);
      reader.setContainer(base.container);
      if (std::strlen(task.path) > kMaxListedFilePath) {
        task.kind = Kind::tooLong;
      } else if (reader.open(task.path) && holdsNoImage(reader)) {
        // A file that cannot be opened is the run's to report.
        task.kind = collection.files[k].named ? Kind::namedForeign : Kind::foreign;
      }
    }
    reader.open(nullptr);
  };
  atOnce(jobs, jobCount, count, tell);
  FileFolders taken;
  bool first = true;
  for (Task& task : tasks) {
    if (task.kind != Kind::image) continue;
    task.folder = folderFor(&taken, task.path);
    // Where a whole path is in one encoding and the run's are UTF-8 (-u, on
    // Windows), the name found in the system's code page is converted.
    if (kPathsInOneEncoding && base.utf8) {
      char converted[4 * kMaxFolderName];
      const int length = codePageToUtf8(task.folder.c_str(), static_cast<int>(task.folder.size()),
                                        converted, static_cast<int>(sizeof converted));
      task.folder.assign(converted, static_cast<std::size_t>(length));
    }
    task.shownPath = task.path;
    if (messages.maskNames) {
      task.shownPath.resize(static_cast<std::size_t>(maskControls(
          &task.shownPath[0], static_cast<int>(task.shownPath.size()), messages.masking)));
    }
    task.first = first;
    first = false;
  }
  const Shown shown{isTerminal(fileno(job.output.out)), maskingFor(base.utf8)};
  if (jobCount > 1 && tasks.size() > 1) {
    runAtOnce(jobs, jobCount, base, shown, tasks);
  } else {
    for (Task& task : tasks) runTask(job, base, shown, task);
  }
  ManyTally tally{0, 0, 0, collection.passedOver, collection.unread};
  // Each -d item that selects no image of any file, and each NAME that
  // matched in none, told once.
  int most = 0;
  for (const Task& task : tasks) most = task.images > most ? task.images : most;
  if (reportUnselected(job.report, base, most, tasks)) ++tally.failed;
  for (const Task& task : tasks) {
    if (task.kind == Kind::image) ++tally.imageFiles;
    if (task.kind == Kind::foreign) ++tally.passedOver;
    if (task.status != 0) ++tally.failed;
    tally.disks += task.disks;
    tally.filesWritten += static_cast<long>(task.written);
  }
  // A listing that could not be written, told once for every file.
  errno = 0;
  if (std::fflush(job.output.out) != 0 || std::ferror(job.output.out)) {
    reportWriteFailure(job.report, translate(messages, "standard output"), errno);
    ++tally.failed;
  }
  reportManyTally(job.report, tally);
  return tally.failed > 0 ? 1 : 0;
}
