// Runs the real d88unpack executable, the way a user or a script does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

struct RunResult {
  int status = -1;  ///< exit status; -1 when the process did not exit normally
  std::string out;  ///< everything written to standard output
  std::string err;  ///< everything written to standard error
};

/// The executable under test: $D88UNPACK_EXE, else the one this build made.
std::string toolPath();

/// d88pack under test: $D88PACK_EXE, else the one this build made.
std::string packPath();

/// True when the executable under test is a Windows one (run through a runner).
bool toolIsWindows();

/// True when `name` holds a byte of 0x80 or above: a Windows program takes
/// such names in its code page, so the file's name on this side differs.
bool hasHighBytes(const std::string& name);

/// Runs the tool with `args` (the program name excluded) in folder `cwd`,
/// feeding `input` to its standard input through a pipe, in the C locale
/// (LC_ALL=C) unless a RunSetup names another. A command named in
/// $D88UNPACK_RUNNER (such as wine) is put in front of the executable.
RunResult runTool(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  const std::string& input = "");

/// As runTool, with the tool's standard output sent to the file `stdoutPath`
/// (such as /dev/full) instead of a pipe; `out` of the result stays empty.
RunResult runToolInto(const std::string& stdoutPath, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd);

/// How runToolWith starts the tool.
struct RunSetup {
  std::string input;       ///< fed to standard input through a pipe
  std::string stdoutPath;  ///< standard output appended to this file instead of a pipe
  std::uint64_t fileSizeLimit =
      0;  ///< no file the tool writes may grow past this (0: none), as on a full disk
  bool fileSizeSignal = false;  ///< SIGXFSZ left at its default with the limit, as by `ulimit -f`
  std::string stdinPath;        ///< standard input read from this file instead of a pipe
  bool closedStdout = false;  ///< standard output a pipe whose reader has gone, as for `| head -0`
  bool closedStdin = false;   ///< no standard input at all, as for `<&-`
  std::string locale =
      "C";  ///< LC_ALL for the tool; LANGUAGE is unset unless `environment` sets it
  bool stderrTerminal = false;           ///< standard error a pseudo-terminal, read into `err`
  bool stdoutTerminal = false;           ///< standard output a pseudo-terminal, read into `out`
  std::vector<std::string> environment;  ///< NAME=VALUE settings for the tool
  std::string program;                   ///< the executable; empty for toolPath()
};

RunResult runToolWith(const RunSetup& setup, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd);

/// Runs d88pack (packPath()) with `args` in folder `cwd`, in the C locale
/// unless `environment` (NAME=VALUE settings) sets LC_ALL.
RunResult runPack(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  const std::vector<std::string>& environment = {});

/// Runs jq -r with `program` (no single quote in it) over `text`: its output,
/// or "jq failed".
std::string jq(const std::string& program, const std::string& text);

}  // namespace fixture
