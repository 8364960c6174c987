// d88pack: makes floppy-disk images and puts files into them, or takes them
// out: the writing side of d88unpack, from the same libraries. One job,
// allocated once, does the run.
#include <clocale>
#include <memory>

#include "host/host.h"
#include "messages.h"
#include "pack_job.h"
#include "pack_options.h"
#include "pack_run.h"

int main(int argc, char** argv) {
  keepStandardStreamsBinary();
  rememberCommandLine(argc, argv);
  // Names are given in the user's locale, and messages are in its language;
  // nothing else of it is used, so no other part of it is loaded.
  std::setlocale(LC_CTYPE, "");
#ifdef LC_MESSAGES
  std::setlocale(LC_MESSAGES, "");
#endif
  // Messages in the user's language, as d88unpack's: chosen once, before the job.
  MessageSettings messages;
  chooseMessageLanguage(&messages);
  const std::unique_ptr<PackJob> job(new PackJob);
  job->messages = &messages;
  switch (parsePackLine(argc, argv, messages, &job->options)) {
    case PackCommand::usage:
      std::fputs(translate(messages, "Usage: d88pack [OPTION]... IMAGE [FILE]...\n"), stderr);
      std::fprintf(stderr, translate(messages, "Try '%s --help'.\n"), "d88pack");
      return 1;
    case PackCommand::help:
      printPackHelp();
      return 0;
    case PackCommand::version:
      printPackVersion();
      return 0;
    case PackCommand::error:
      return 1;
    case PackCommand::run:
      break;
  }
  // An interrupted run leaves the old image whole and no temporary file.
  removeOutputOnInterrupt();
  return runPack(*job);
}
