// Reports about entries name their disk, and failures name their real cause:
// through the real executable.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"
#include "formatted_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

TEST(ReportsRun, EveryEntryReportNamesItsDisk) {
  // Disk 2 holds a file whose second sector is missing, and a name no folder may hold.
  fixture::FormattedDisk good(2);
  good.addFile("GOOD", "BIN", Bytes(10, 1));
  fixture::FormattedDisk bad(2);
  const int start = bad.addFile("BROKEN", "BIN", Bytes(1000, 2));
  bad.removeSector(start + 1);
  bad.addFile("..", "", Bytes(10, 3));
  const struct {
    const char* what;
    std::vector<fixture::Image> images;
    std::vector<std::string> options;
    std::string err;
  } cases[] = {
      {"one image: the path alone",
       {bad.image()},
       {},
       "BROKEN.BIN: damaged\n..: not written: unsafe name\n"},
      {"several images: the disk's number",
       {good.image(), bad.image()},
       {},
       "disk 2: BROKEN.BIN: damaged\ndisk 2: ..: not written: unsafe name\n"},
      {"several images, -O",
       {good.image(), bad.image()},
       {"-O"},
       "disk 2: BROKEN.BIN: damaged\ndisk 2: ..: not written: unsafe name\n"},
      {"-s: the disk's folder",
       {good.image(), bad.image()},
       {"-s"},
       "02/BROKEN.BIN: damaged\n02/..: not written: unsafe name\n"},
      {"-s -C: the disk's folder below the destination",
       {good.image(), bad.image()},
       {"-s", "-C", "dest"},
       "02/BROKEN.BIN: damaged\n02/..: not written: unsafe name\n"},
  };
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the console's code page decides there";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(fixture::build(c.images), false);
    std::vector<std::string> args = c.options;
    args.push_back(run.imagePath.string());
    fixture::RunSetup setup;
    setup.locale = "C.UTF-8";
    const RunResult result = fixture::runToolWith(setup, args, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    // In the C locale the bytes stay what they always were: the path alone.
    fs::remove_all(run.out);
    fs::create_directory(run.out);
    const RunResult plain = fixture::runTool(args, run.out);
    EXPECT_EQ(plain.err, "BROKEN.BIN: damaged\n..: not written: unsafe name\n");
  }
  // A file that cannot be written: its disk before it.
  fixture::UnpackRun run(fixture::build({good.image(), good.image()}), false);
  fs::create_directory(run.out / "GOOD.BIN");
  fixture::RunSetup setup;
  setup.locale = "C.UTF-8";
  const RunResult utf8 = fixture::runToolWith(setup, {run.imagePath.string()}, run.out);
  EXPECT_NE(utf8.err.find("d88unpack: disk 1: GOOD.BIN: "), std::string::npos) << utf8.err;
  EXPECT_NE(utf8.err.find("d88unpack: disk 2: GOOD.BIN: "), std::string::npos) << utf8.err;
  EXPECT_EQ(fixture::runTool({run.imagePath.string()}, run.out).err,
            "GOOD.BIN: " + fixture::kWriteFailure + "GOOD.BIN: " + fixture::kWriteFailure);
}

// The reason mkdir gives for `path` itself, as the system words it.
std::string mkdirReason(const fs::path& path) {
  if (mkdir(path.c_str(), 0777) == 0) {
    rmdir(path.c_str());
    return "";
  }
  return std::strerror(errno);
}

TEST(ReportsRun, FailuresNameTheirRealCause) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX modes and messages";
  fixture::FormattedDisk disk(2);
  disk.addFile("A", "TXT", Bytes(10, 1));
  fixture::UnpackRun run(fixture::build({disk.image()}), false);
  const std::string image = run.imagePath.string();
  fixture::RunSetup setup;
  setup.locale = "C.UTF-8";
  // -C FILE: the file stands where the folder would be.
  fixture::writeFile(run.out / "afile", Bytes(3, 0));
  for (const char* destination : {"afile", "afile/sub"}) {
    SCOPED_TRACE(destination);
    const RunResult result = fixture::runToolWith(setup, {"-C", destination, image}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(std::string(destination) + ": "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" (Not a directory)\n"), std::string::npos) << result.err;
  }
  // A folder under one that cannot be written: that folder's cause, not "No such file".
  const fs::path locked = run.out / "locked";
  fs::create_directory(locked);
  chmod(locked.c_str(), 0555);
  fs::path refused = locked / "new";
  if (mkdirReason(refused).empty()) {  // root writes anyway: a folder no one may write
    refused = "/sys/d88unpack-test";
    if (mkdirReason(refused).empty() || mkdirReason(refused) == std::strerror(ENOENT)) {
      chmod(locked.c_str(), 0755);
      GTEST_SKIP() << "no folder here refuses a new folder";
    }
  }
  const std::string reason = mkdirReason(refused);
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-C", (refused / "deeper").string()},
        std::vector<std::string>{"-s", "-C", refused.string()}}) {
    SCOPED_TRACE(options.size());
    std::vector<std::string> args = options;
    args.push_back(image);
    const RunResult result = fixture::runToolWith(setup, args, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(" (" + reason + ")\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("No such file"), std::string::npos) << result.err;
  }
  chmod(locked.c_str(), 0755);
}

}  // namespace
