// A run of a test build (one built with tool/test_point.h's points) that
// tells each step it reaches on descriptor 3 and waits on descriptor 4 until
// the test lets it go on, so that a test can interrupt or race it at a chosen
// step.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

/// One run of `program`, held at each test point until resumed; killed when
/// the object goes, if it is still running.
class PausedRun {
 public:
  /// Starts `program` with `args` in folder `cwd`, in the C locale.
  /// `streams` is the folder that takes its standard output and error
  /// (stdout.txt, stderr.txt); empty, both go to /dev/null. `environment`
  /// adds NAME=VALUE settings, such as D88UNPACK_WITHOUT=O_TMPFILE (empty
  /// ones are skipped).
  PausedRun(const std::string& program, const std::vector<std::string>& args,
            const std::filesystem::path& cwd, const std::filesystem::path& streams = {},
            const std::vector<std::string>& environment = {});
  ~PausedRun();
  PausedRun(const PausedRun&) = delete;
  PausedRun& operator=(const PausedRun&) = delete;

  /// The next step the run stopped at ("open PATH", "write PATH", "close NAME",
  /// "rename NAME"); false once it has ended.
  bool next(std::string* step, std::string* name);
  /// Lets the run go on from the step it stopped at.
  void resume();

  /// Lets the run go on to its end; its wait status.
  int finish();
  /// Sends `signal` (none for 0) to the paused run; its wait status, -1
  /// where it never started.
  int wait(int signal);
  /// What the run wrote to standard error (empty without `streams`).
  std::string err() const;

 private:
  pid_t pid_ = -1;
  std::FILE* steps_ = nullptr;
  int reply_ = -1;
  std::filesystem::path errPath_;
};

}  // namespace fixture
