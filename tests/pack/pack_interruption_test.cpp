// d88pack stopped at each step of writing the new image, made deterministic
// by the test build's test points (tool/test_point.h): whatever the step,
// SIGINT, SIGTERM and SIGHUP leave the old image whole and no temporary file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "run_tool.h"
#include "scratch.h"

namespace {

using fixture::Bytes;
using fixture::ScratchDir;
namespace fs = std::filesystem;

// Runs d88pack_points in `cwd` until its step number `stopAt` (from 0), then
// sends `signal`; with `stopAt` past its steps, lets it end. Its wait status,
// and the steps it told.
int runStoppedAt(const std::vector<std::string>& args, const fs::path& cwd, int stopAt, int signal,
                 std::vector<std::string>* steps) {
  int toTest[2], toTool[2];
  if (pipe(toTest) != 0 || pipe(toTool) != 0) return -1;
  fcntl(toTest[0], F_SETFD, FD_CLOEXEC);
  fcntl(toTool[1], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, toTest[1], 3);
  posix_spawn_file_actions_adddup2(&actions, toTool[0], 4);
  std::vector<std::string> words = {D88PACK_POINTS_EXE};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string locale = "LC_ALL=C";
  char* envp[] = {locale.data(), nullptr};
  const fs::path here = fs::current_path();
  fs::current_path(cwd);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp) != 0) pid = -1;
  fs::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  close(toTest[1]);
  close(toTool[0]);
  std::FILE* told = fdopen(toTest[0], "r");
  char line[4096];
  for (int k = 0; pid > 0 && std::fgets(line, sizeof line, told) != nullptr; ++k) {
    steps->push_back(std::string(line).substr(0, std::string(line).find(' ')));
    if (k == stopAt) {
      kill(pid, signal);
      break;
    }
    (void)!write(toTool[1], "g", 1);
  }
  close(toTool[1]);
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  std::fclose(told);
  return status;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(PackInterruption, EveryStepLeavesTheOldImage) {
  ScratchDir dir;
  const fs::path image = dir / "disk.d88";
  fixture::writeFile(dir / "A.BIN", fixture::pattern(3000, 1));
  ASSERT_EQ(
      fixture::runPack({"-c", "-F", "fat", image.string(), (dir / "A.BIN").string()}, dir.path())
          .status,
      0);
  fixture::writeFile(dir / "B.BIN", fixture::pattern(5000, 2));
  const Bytes before = fixture::readFile(image);
  const std::set<std::string> names = namesIn(dir.path());
  const std::vector<std::string> args = {image.string(), (dir / "B.BIN").string()};
  std::vector<std::string> steps;
  ASSERT_EQ(runStoppedAt(args, dir.path(), 1000, 0, &steps), 0);
  // The new file is opened, written, closed, then renamed over the old one.
  const std::vector<std::string> expected = {"open", "written", "close", "rename"};
  EXPECT_EQ(steps, expected);
  const Bytes after = fixture::readFile(image);
  EXPECT_NE(after, before);
  for (int stop = 0; stop < static_cast<int>(steps.size()); ++stop) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE("step " + steps[static_cast<std::size_t>(stop)] + ", signal " +
                   std::to_string(signal));
      fixture::writeFile(image, before);
      std::vector<std::string> told;
      const int status = runStoppedAt(args, dir.path(), stop, signal, &told);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
      EXPECT_EQ(fixture::readFile(image), before);
      EXPECT_EQ(namesIn(dir.path()), names);
    }
  }
}

}  // namespace

namespace {

// Where the system cannot copy file to file, the old file's bytes are read
// and written: the change is the same.
TEST(PackInterruption, ChangesWithoutCopyFileRange) {
  ScratchDir dir;
  fixture::writeFile(dir / "A.BIN", fixture::pattern(3000, 1));
  fixture::writeFile(dir / "B.BIN", fixture::pattern(5000, 2));
  Bytes results[2];
  for (int k = 0; k < 2; ++k) {
    const fs::path image = dir / ("disk" + std::to_string(k) + ".d88");
    ASSERT_EQ(
        fixture::runPack({"-c", "-F", "fat", image.string(), (dir / "A.BIN").string()}, dir.path())
            .status,
        0);
    fixture::RunSetup setup;
    setup.program = D88PACK_POINTS_EXE;
    if (k == 1) setup.environment = {"D88UNPACK_WITHOUT=copy_file_range"};
    const fixture::RunResult changed =
        fixture::runToolWith(setup, {image.string(), (dir / "B.BIN").string()}, dir.path());
    ASSERT_EQ(changed.status, 0) << changed.err;
    results[k] = fixture::readFile(image);
  }
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
