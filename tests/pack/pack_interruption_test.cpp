// d88pack stopped at each step of writing the new image, made deterministic
// by the test build's test points (tool/test_point.h): whatever the step,
// SIGINT, SIGTERM and SIGHUP leave the old image whole and no temporary file.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "paused_run.h"
#include "run_tool.h"
#include "scratch.h"

namespace {

using fixture::Bytes;
using fixture::ScratchDir;
namespace fs = std::filesystem;

// Runs d88pack_points in `cwd` (with the setting `without`, if any) until its
// step number `stopAt` (from 0), then sends `signal`; with `stopAt` past its
// steps, lets it end. Its wait status, and the steps it told.
int runStoppedAt(const std::vector<std::string>& args, const fs::path& cwd,
                 const std::string& without, int stopAt, int signal,
                 std::vector<std::string>* steps) {
  fixture::PausedRun paused(D88PACK_POINTS_EXE, args, cwd, {}, {without});
  int k = 0;
  for (std::string step, name; paused.next(&step, &name); ++k) {
    steps->push_back(step);
    if (k == stopAt) return paused.wait(signal);
    paused.resume();
  }
  return paused.wait(0);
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
  // An anonymous file, and where the system has none, a temporary name.
  for (const std::string without : {"", "D88UNPACK_WITHOUT=O_TMPFILE"}) {
    SCOPED_TRACE(without);
    fixture::writeFile(image, before);
    std::vector<std::string> steps;
    ASSERT_EQ(runStoppedAt(args, dir.path(), without, 1000, 0, &steps), 0);
    // The new file is opened, written, closed, then renamed over the old one.
    const std::vector<std::string> expected = {"open", "written", "close", "rename"};
    EXPECT_EQ(steps, expected);
    const Bytes after = fixture::readFile(image);
    EXPECT_NE(after, before);
    EXPECT_EQ(namesIn(dir.path()), names);
    for (int stop = 0; stop < static_cast<int>(steps.size()); ++stop) {
      for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE("step " + steps[static_cast<std::size_t>(stop)] + ", signal " +
                     std::to_string(signal));
        fixture::writeFile(image, before);
        std::vector<std::string> told;
        const int status = runStoppedAt(args, dir.path(), without, stop, signal, &told);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(fixture::readFile(image), before);
        EXPECT_EQ(namesIn(dir.path()), names);
      }
    }
  }
}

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
