// d88unpack: lists the root directory of every disk image in a D88 file and
// extracts each entry's file.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <clocale>
#include <csignal>
#include <cstdio>

#include "disk_image.h"
#include "file_system.h"
#include "messages.h"
#include "options.h"
#include "run.h"

D88Image diskImage;

#ifdef _WIN32
// The C library expands no wildcard in the arguments: a NAME is a pattern of
// the image's entries, and FILE's are matched by the run itself.
extern "C" {
int _dowildcard = 0;
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The listing, the messages and the files' bytes are the same on every
  // system: no "\r" added, none taken away.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  rememberCommandLine(argc, argv);
  // The user's locale, so that messages and names follow their encoding; the
  // tool's own rules on bytes do not depend on it.
  std::setlocale(LC_ALL, "");
  chooseMessageLanguage();
  // The command line's own words in messages are shown as names are.
  if (isTerminal(2)) maskNamesInMessages(maskingFor(false));
  Options options;
  switch (parseCommandLine(argc, argv, &options)) {
    case Command::usage:
      reportUsage(argc > 0 && argv[0] != nullptr ? argv[0] : "d88unpack");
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
  if (userLocaleIsUtf8() && !options.byteNames) options.utf8 = true;
  chooseMessageStyle(options.utf8);
#ifdef SIGPIPE
  // While files are written, a closed listing pipe must not stop them: the
  // failed listing is reported at the end. Where standard output is the
  // product (-O, -l, --sectors, --tracks), a closed pipe ends the run
  // quietly, as for cat and tar.
  if (options.sink == Sink::files && options.whole != WholeDisk::sectors &&
      options.whole != WholeDisk::tracks) {
    std::signal(SIGPIPE, SIG_IGN);
  }
#endif
  // An interrupted run leaves no file cut short under its name.
  if (options.sink == Sink::files) removeOutputOnInterrupt();
  return runImageFile(options);
}
