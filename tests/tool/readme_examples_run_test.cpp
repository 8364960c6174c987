// Every example command of the README that names a bundled file (one under
// examples/), run as a user runs it from the source folder: it must end with
// status 0 and print nothing on standard error, and where the README shows
// what it prints (a command after "$ ", its output below it) print exactly that.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "unpack_run.h"

namespace {

namespace fs = std::filesystem;

struct Example {
  int line;             // in README.md, from 1
  std::string command;  // as a shell reads it
  std::string bundled;  // the path under examples/ that it names
  bool shown;           // the README shows what it prints
  std::string output;   // that output, each line ending in a newline
};

// The lines of README.md.
std::vector<std::string> readmeLines() {
  std::ifstream in(fs::path(D88_SOURCE_DIR) / "README.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The commands of the README's code blocks (lines indented by four spaces)
// that start the tool, as `d88unpack` or `build/release/d88unpack`, and name
// a path under examples/. A command written after "$ " is followed by its
// output: the indented lines up to the next line that is not indented.
std::vector<Example> bundledExamples(const std::vector<std::string>& lines) {
  constexpr const char kIndent[] = "    ";
  const auto indented = [&](std::size_t k) { return lines[k].rfind(kIndent, 0) == 0; };
  std::vector<Example> examples;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!indented(k)) continue;
    std::string command = lines[k].substr(4);
    const bool shown = command.rfind("$ ", 0) == 0;
    if (shown) command.erase(0, 2);
    if (command.rfind("d88unpack ", 0) != 0 && command.rfind("build/release/d88unpack ", 0) != 0) {
      continue;
    }
    const std::size_t at = command.find("examples/");
    if (at == std::string::npos) continue;
    if (at > 0 && command[at - 1] != ' ') continue;
    Example example{static_cast<int>(k + 1), command,
                    command.substr(at, command.find_first_of(" \t|;&)", at) - at), shown, ""};
    for (; shown && k + 1 < lines.size() && indented(k + 1) && lines[k + 1].rfind("    $ ", 0) != 0;
         ++k) {
      example.output += lines[k + 1].substr(4) + "\n";
    }
    examples.push_back(example);
  }
  return examples;
}

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ReadmeExamples, EveryCommandOnABundledFileRunsAsShown) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the README's commands are POSIX shell lines";
  const std::vector<Example> examples = bundledExamples(readmeLines());
  ASSERT_FALSE(examples.empty()) << "the README shows no command on examples/";
  bool someOutputShown = false;
  const fs::path tool = fs::absolute(fixture::toolPath());
  for (const Example& example : examples) {
    SCOPED_TRACE("README.md:" + std::to_string(example.line) + ": " + example.command);
    someOutputShown = someOutputShown || example.shown;
    const fs::path bundled = fs::path(D88_SOURCE_DIR) / example.bundled;
    ASSERT_TRUE(fs::is_regular_file(bundled)) << "no such bundled file";
    // A folder of its own that holds what the source folder holds for the
    // command: the bundled files, and the tool under both of its names.
    fixture::ScratchDir dir;
    fs::copy(fs::path(D88_SOURCE_DIR) / "examples", dir / "examples", fs::copy_options::recursive);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "build/release");
    fs::create_symlink(tool, dir / "bin/d88unpack");
    fs::create_symlink(tool, dir / "build/release/d88unpack");
    {
      std::ofstream script(dir / "example.sh");
      script << example.command << "\n";
    }
    const std::string shell =
        "cd '" + dir.path().string() + "' && PATH='" + (dir / "bin").string() +
        "':\"$PATH\" LC_ALL=C LANGUAGE= sh ./example.sh >stdout.txt 2>stderr.txt";
    const int status = std::system(shell.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contentsOf(dir / "stderr.txt"), "");
    if (example.shown) {
      EXPECT_EQ(contentsOf(dir / "stdout.txt"), example.output);
    }
  }
  EXPECT_TRUE(someOutputShown) << "the README shows the output of no command on examples/";
}

// The reading of the README itself, on lines of each kind.
TEST(ReadmeExamples, FoundInIndentedBlocks) {
  const std::vector<std::string> lines = {
      "Run `d88unpack -l examples/sample.d88` in prose: not a block.",
      "    d88unpack -l examples/sample.d88   # a comment",
      "    build/release/d88unpack -s -C out examples/sample.d88",
      "    d88unpack -F auto -l games.d88",
      "    cmake --workflow --preset sample",
      "    $ d88unpack -l -v examples/sample.d88",
      "    A.TXT  TRACK:01",
      "    B.TXT  TRACK:02",
      "",
      "    $ d88unpack -O examples/sample.d88 README.TXT | wc -c",
      "    1024",
      "    $ d88unpack --tracks examples/sample.d88",
  };
  const std::vector<Example> examples = bundledExamples(lines);
  ASSERT_EQ(examples.size(), 5u);
  EXPECT_EQ(examples[0].line, 2);
  EXPECT_EQ(examples[0].command, "d88unpack -l examples/sample.d88   # a comment");
  EXPECT_EQ(examples[0].bundled, "examples/sample.d88");
  EXPECT_FALSE(examples[0].shown);
  EXPECT_EQ(examples[1].command, "build/release/d88unpack -s -C out examples/sample.d88");
  EXPECT_EQ(examples[2].command, "d88unpack -l -v examples/sample.d88");
  EXPECT_TRUE(examples[2].shown);
  EXPECT_EQ(examples[2].output, "A.TXT  TRACK:01\nB.TXT  TRACK:02\n");
  EXPECT_EQ(examples[3].bundled, "examples/sample.d88");
  EXPECT_EQ(examples[3].output, "1024\n");
  EXPECT_TRUE(examples[4].shown);
  EXPECT_EQ(examples[4].output, "");
}

}  // namespace
