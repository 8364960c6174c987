/*
 * Starts a program with two extra pipes and steps it from the test: the run writes a line to
 * descriptor 3, next() reads it, and resume() sends the byte that lets it go on. finish() and the
 * destructor both end in wait(), which signals and reaps the run and clears pid_ so that this
 * happens once.
 */
#include "paused_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "d88_builder.h"

namespace fs = std::filesystem;

namespace fixture {

PausedRun::PausedRun(const std::string& program, const std::vector<std::string>& args,
                     const fs::path& cwd, const fs::path& streams,
                     const std::vector<std::string>& environment) {
  int toTest[2], toTool[2];
  if (pipe(toTest) != 0 || pipe(toTool) != 0) return;
  // The test's ends must not reach the run: holding the write end of its own reply pipe, it would
  // never see that pipe close.
  fcntl(toTest[0], F_SETFD, FD_CLOEXEC);
  fcntl(toTool[1], F_SETFD, FD_CLOEXEC);
  const std::string out = streams.empty() ? "/dev/null" : (streams / "stdout.txt").string();
  const std::string err = streams.empty() ? "/dev/null" : (streams / "stderr.txt").string();
  if (!streams.empty()) errPath_ = err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The order matters. With descriptors 3 to 6 free, toTest is {3, 4} and toTool {5, 6}: 4 is
  // copied to 3, then 5 to 4. The other way round, 4 would be overwritten while still needed.
  posix_spawn_file_actions_adddup2(&actions, toTest[1], 3);
  posix_spawn_file_actions_adddup2(&actions, toTool[0], 4);
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The run starts in `cwd`: posix_spawn has no folder of its own before glibc 2.29's _np call.
  const fs::path here = fs::current_path();
  fs::current_path(cwd);
  std::vector<std::string> settings = {"LC_ALL=C"};
  for (const std::string& setting : environment) {
    if (!setting.empty()) settings.push_back(setting);
  }
  std::vector<char*> envp;
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  fs::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  // With the run's ends closed here, next() meets the end of file once the run has gone, or at
  // once where it never started.
  close(toTest[1]);
  close(toTool[0]);
  steps_ = fdopen(toTest[0], "r");
  reply_ = toTool[1];
}

PausedRun::~PausedRun() {
  if (pid_ > 0) wait(SIGKILL);
  if (steps_ != nullptr) std::fclose(steps_);
  if (reply_ >= 0) close(reply_);
}

bool PausedRun::next(std::string* step, std::string* name) {
  char line[4096];
  if (steps_ == nullptr || std::fgets(line, sizeof line, steps_) == nullptr) return false;
  std::string text(line);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t space = text.find(' ');
  *step = text.substr(0, space);
  *name = space == std::string::npos ? "" : text.substr(space + 1);
  return true;
}

void PausedRun::resume() { (void)!write(reply_, "g", 1); }

// The step last returned by next() must be resumed before this call, since the loop reads first.
// The result is the raw wait status, to be taken apart with WIFEXITED and the like.
int PausedRun::finish() {
  for (std::string step, name; next(&step, &name);) resume();
  return wait(0);
}

int PausedRun::wait(int signal) {
  // Never kill(-1) or waitpid(-1): those would reach every process, every child.
  if (pid_ <= 0) return -1;
  if (signal != 0) kill(pid_, signal);
  int status = -1;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

std::string PausedRun::err() const {
  if (errPath_.empty()) return "";
  const Bytes bytes = readFile(errPath_);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace fixture
