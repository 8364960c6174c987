// The command line and the exit statuses, through the real executable.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"

#include "d88_builder.h"
#include "run_tool.h"
#include "scratch.h"

namespace {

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
