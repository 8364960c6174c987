// The command line and the exit statuses, through the real executable.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"

#include "d88_builder.h"
#include "formatted_disk.h"
#include "run_tool.h"
#include "scratch.h"
#include "unpack_run.h"

namespace {

namespace fs = std::filesystem;
using fixture::kOpenFailure;

using fixture::runTool;

// The usage line names the program as it was started; under a runner such as
// wine that is the executable's path as the runner passed it on.
void expectUsage(const fixture::RunResult& result) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  ASSERT_GE(result.err.size(), 7u);
  EXPECT_EQ(result.err.rfind("Usage: ", 0), 0u) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - 11), " [d88file]\n") << result.err;
  EXPECT_NE(result.err.find("d88unpack"), std::string::npos) << result.err;
}

TEST(CommandLine, NoArgumentPrintsUsage) {
  fixture::ScratchDir dir;
  expectUsage(runTool({}, dir.path()));
}

TEST(CommandLine, UsageNamesTheProgramAsInvoked) {
  if (std::getenv("D88UNPACK_RUNNER") != nullptr) GTEST_SKIP() << "runner rewrites argv[0]";
  fixture::ScratchDir dir;
  const fixture::RunResult result = runTool({}, dir.path());
  EXPECT_EQ(result.err, "Usage: " + fixture::toolPath() + " [d88file]\n");
}

TEST(CommandLine, WhatCannotBeOpenedAsAnImageFailsWithTheMessage) {
  fixture::ScratchDir dir;
  const struct {
    const char* what;
    std::string path;
    std::string input;
  } cases[] = {
      {"missing path", (dir / "missing.d88").string(), ""},
      {"folder", dir.path().string(), ""},
  };
  for (const auto& c : cases) {
    if (c.input.size() > 0 && fixture::toolIsWindows()) continue;  // no /dev/stdin there
    const fixture::RunResult result = runTool({c.path}, dir.path(), c.input);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(result.err, kOpenFailure) << c.what;
  }
}

// Windows' shells leave wildcards to the program: FILE names the one file
// they match, in its folder; NAMEs stay patterns of the image's entries.
TEST(CommandLine, WildcardsInFileOnWindows) {
  if (!fixture::toolIsWindows()) GTEST_SKIP() << "elsewhere the shell expands them";
  fixture::ScratchDir dir;
  fixture::FormattedDisk disk(2);
  disk.addFile("A", "TXT", fixture::Bytes(10, 1));
  const fixture::Bytes image = fixture::build({disk.image()});
  fs::create_directory(dir / "sub");
  fs::create_directory(dir / "d7.folder");  // a folder that matches is passed over
  fixture::writeFile(dir / "d71.d88", image);
  fixture::writeFile(dir / "sub" / "d71.d88", image);
  fixture::writeFile(dir / "other.d88", fixture::Bytes(100, 0));
  const std::string listing = fixture::listingLine("A.TXT", 1, 6, 10);
  for (const char* file : {"d7*", "d7?.d88", "sub/d7*.d88", "sub\\*1.d88"}) {
    SCOPED_TRACE(file);
    const fixture::RunResult result = runTool({"-l", file}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, listing);
  }
  // A NAME is never matched against the folder's files.
  fixture::writeFile(dir / "A.TXT", fixture::Bytes(1, 0));
  const fixture::RunResult names = runTool({"-l", "d7*.d88", "*.d88", "?.TXT"}, dir.path());
  EXPECT_EQ(names.status, 1);
  EXPECT_EQ(names.out, listing);
  EXPECT_EQ(names.err, "*.d88: not found\n");
  // None, or more than one, is no image to read.
  const fixture::RunResult none = runTool({"-l", "x*.d88"}, dir.path());
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, kOpenFailure);
  fixture::writeFile(dir / "d72.d88", image);
  const fixture::RunResult two = runTool({"-l", "d7*.d88"}, dir.path());
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.out, "");
  EXPECT_EQ(two.err, "d7*.d88: matches more than one file\n");
  EXPECT_EQ(runTool({"-l", "d71.d88"}, dir.path()).out, listing);
}

TEST(CommandLine, FileWithoutImagesIsNoFailure) {
  fixture::ScratchDir dir;
  for (std::size_t size : {0, 687}) {
    fixture::writeFile(dir / "empty.d88", fixture::Bytes(size, 0xFF));
    const fixture::RunResult result = runTool({(dir / "empty.d88").string()}, dir.path());
    EXPECT_EQ(result.status, 0) << size;
    EXPECT_EQ(result.out, "") << size;
    EXPECT_EQ(result.err, "") << size;
  }
  // A disk whose directory holds nothing lists nothing either.
  fixture::writeFile(dir / "blank.d88", fixture::build({fixture::Image{}, fixture::Image{}}));
  const fixture::RunResult result = runTool({(dir / "blank.d88").string()}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

}  // namespace
