// d88unpack: reads every disk image of a file (D88, FDI, NFD, DIM or
// headerless), lists the entries of the volume each holds and writes their
// files, or hands out whole disks; one job, allocated once, does the run.
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/host.h"
#include "job.h"
#include "many.h"
#include "messages.h"
#include "options.h"
#include "run.h"

int main(int argc, char** argv) {
  // The listing, the messages and the files' bytes are the same on every
  // system: no "\r" added, none taken away.
  keepStandardStreamsBinary();
  rememberCommandLine(argc, argv);
  // The user's locale, so that messages and names follow their encoding; the
  // tool's own rules on bytes do not depend on it.
  std::setlocale(LC_ALL, "");
  // How the run writes its messages, chosen once, before its job.
  MessageSettings messages;
  chooseMessageLanguage(&messages);
  // The command line's own words in messages are shown as names are.
  if (isTerminal(2)) maskNamesInMessages(&messages, maskingFor(false));
  // The one job of the run, allocated once: its buffers are large.
  const std::unique_ptr<Job> job(new Job);
  connectJob(*job, messages);
  Options& options = job->options;
  switch (parseCommandLine(argc, argv, messages, &options)) {
    case Command::usage:
      reportUsage(job->report, argc > 0 && argv[0] != nullptr ? argv[0] : "d88unpack");
      return 1;
    case Command::help:
      printHelp();
      return 0;
    case Command::version:
      printVersion();
      return 0;
    case Command::error:
      return 1;
    case Command::run:
      break;
  }
  // Where the user's characters are UTF-8, names are read as -u reads them.
  if (userLocaleIsUtf8(messages) && !options.byteNames) options.utf8 = true;
  // A collection is read as a UTF-8 locale reads it, each disk as -F auto does.
  if (options.many) {
    if (!options.byteNames) options.utf8 = true;
    if (!options.layoutGiven) options.layout = Layout::automatic;
    options.layoutGiven = true;
  }
  chooseMessageStyle(&messages, options.utf8);
  // A hostile name shown on a terminal cannot move its cursor or forge a
  // line: the image file's own, in every message, as much as those it holds.
  if (isTerminal(2)) maskNamesInMessages(&messages, maskingFor(options.utf8));
  // While files are written, a closed listing pipe must not stop them: the
  // failed listing is reported at the end. Where standard output is the
  // product (-O, -l, --sectors, --tracks), a closed pipe ends the run
  // quietly, as for cat and tar.
  if (options.sink == Sink::files && options.whole != WholeDisk::sectors &&
      options.whole != WholeDisk::tracks) {
    keepWritingOnClosedPipe();
  }
  // An interrupted run leaves no file cut short under its name.
  if (options.sink == Sink::files) removeOutputOnInterrupt();
  if (options.many) {
    // -j's jobs, allocated once: each as large as the first.
    const auto others = static_cast<std::size_t>(options.jobs - 1);
    const std::unique_ptr<Job[]> more(others > 0 ? new Job[others] : nullptr);
    std::vector<Job*> jobs{job.get()};
    for (std::size_t k = 0; k < others; ++k) {
      connectJob(more[k], messages);
      jobs.push_back(&more[k]);
    }
    return runMany(jobs.data(), options.jobs);
  }
  return runImageFile(*job);
}
