/*
 * Starts the tool or d88pack as a child process and collects its exit status and both outputs. The
 * public runners differ in the RunSetup they hand to runWith(), which builds the command, makes
 * the pipes or terminals, forks, sets up the child, then feeds and drains it in one poll loop. A
 * result with status -1 and no text also comes back where the pipes could not be made. jq() stands
 * apart and goes through the shell.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "d88_builder.h"
#include "scratch.h"

namespace fixture {
namespace {

// The -1 matters to runWith(): poll() skips negative descriptors, so a closed stream can keep its
// place in the array.
void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

std::string toolPath() {
  const char* path = std::getenv("D88UNPACK_EXE");
  return path != nullptr && *path != '\0' ? path : D88UNPACK_DEFAULT_EXE;
}

std::string packPath() {
  const char* path = std::getenv("D88PACK_EXE");
  return path != nullptr && *path != '\0' ? path : D88PACK_DEFAULT_EXE;
}

bool toolIsWindows() {
  const std::string path = toolPath();
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".exe") == 0;
}

bool hasHighBytes(const std::string& name) {
  for (char byte : name) {
    // Where char is signed, 0x83 reads as -125 and would pass for a low byte without the cast.
    if (static_cast<unsigned char>(byte) >= 0x80) return true;
  }
  return false;
}

namespace {

RunResult runWith(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  const RunSetup& setup) {
  const std::string& input = setup.input;
  const std::string& stdoutPath = setup.stdoutPath;
  std::vector<std::string> command;
  if (const char* runner = std::getenv("D88UNPACK_RUNNER"); runner != nullptr && *runner != '\0') {
    // The runner is taken as one word, not split at spaces, so it cannot carry arguments.
    command.emplace_back(runner);
  }
  command.push_back(setup.program.empty() ? toolPath() : setup.program);
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  // A pseudo-terminal in place of the pipe `ends`: its master end is read.
  const auto terminal = [](int* ends) {
    close(ends[0]);
    close(ends[1]);
    ends[0] = posix_openpt(O_RDWR | O_NOCTTY);
    if (ends[0] < 0 || grantpt(ends[0]) != 0 || unlockpt(ends[0]) != 0) return false;
    ends[1] = open(ptsname(ends[0]), O_RDWR | O_NOCTTY);
    termios raw{};
    if (ends[1] < 0 || tcgetattr(ends[1], &raw) != 0) return false;
    cfmakeraw(&raw);  // the bytes as written, no "\r" added
    tcsetattr(ends[1], TCSANOW, &raw);
    return true;
  };
  if (setup.stderrTerminal && !terminal(err)) return {};
  if (setup.stdoutTerminal && !terminal(out)) return {};
  // Without this, writing input to a tool that has already ended would kill the test process
  // instead of failing the write.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A copy of in[1] left open here would keep the tool's standard input from ever ending.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!stdoutPath.empty()) {
      // Without O_CREAT the file must already exist, and as chdir() comes later, a relative path
      // is taken from the test's own folder.
      const int file = open(stdoutPath.c_str(), O_WRONLY | O_APPEND);
      if (file < 0 || dup2(file, 1) < 0) _exit(125);
      close(file);
    }
    if (!setup.stdinPath.empty()) {
      const int file = open(setup.stdinPath.c_str(), O_RDONLY);
      if (file < 0 || dup2(file, 0) < 0) _exit(125);
      close(file);
    }
    if (setup.closedStdin) close(0);
    if (setup.closedStdout) {
      int gone[2];
      if (pipe(gone) != 0 || dup2(gone[1], 1) < 0) _exit(125);
      close(gone[0]);
      close(gone[1]);
    }
    signal(SIGPIPE, SIG_DFL);  // as a shell starts it
    // A Windows build takes its code page from Wine, whose own names of files
    // follow the environment's locale: that stays as the runner set it.
    if (!toolIsWindows()) setenv("LC_ALL", setup.locale.c_str(), 1);
    unsetenv("LANGUAGE");  // the messages' language follows the setup alone
    // putenv() keeps the pointer itself, which stays valid because setup lives until execvp().
    // Coming after LC_ALL and LANGUAGE, these settings win over both.
    for (const std::string& setting : setup.environment) putenv(const_cast<char*>(setting.c_str()));
    if (setup.fileSizeLimit > 0) {
      const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
      // A write past the limit fails instead of ending the tool, unless the
      // setup leaves SIGXFSZ as `ulimit -f` in a shell does.
      signal(SIGXFSZ, setup.fileSizeSignal ? SIG_DFL : SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    // _exit() leaves alone the exit handlers and buffered output that the fork copied from the
    // test. 125 to 127 come back as the status, telling of a failed setup, folder or start.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);

  RunResult result;
  int toChild = in[1], fromOut = out[0], fromErr = err[0];
  std::size_t written = 0;
  if (input.empty()) closeIfOpen(toChild);
  // Reads until both outputs end, or, once the tool has exited, until they hold
  // nothing more: a helper the tool's runner left behind may keep them open.
  int status = 0;
  bool exited = false;
  while (fromOut >= 0 || fromErr >= 0) {
    pollfd fds[3] = {{toChild, POLLOUT, 0}, {fromOut, POLLIN, 0}, {fromErr, POLLIN, 0}};
    // After 50 ms of silence the loop asks whether the tool has exited; from then on poll() does
    // not wait, and the first empty answer ends the loop.
    const int ready = poll(fds, 3, exited ? 0 : 50);
    if (ready < 0) break;
    if (ready == 0) {
      if (exited) break;
      exited = waitpid(pid, &status, WNOHANG) == pid;
      continue;
    }
    if (fds[0].revents != 0) {
      const ssize_t n = write(toChild, input.data() + written, input.size() - written);
      // A failed write closes the pipe before its -1 can be added to written. Sending the last
      // byte closes it too, which is how the tool sees the end of its input.
      if (n <= 0 || (written += static_cast<std::size_t>(n)) == input.size()) closeIfOpen(toChild);
    }
    char buffer[65536];
    for (auto [index, fd, text] :
         {std::tuple{1, &fromOut, &result.out}, std::tuple{2, &fromErr, &result.err}}) {
      if (fds[index].revents == 0) continue;
      const ssize_t n = read(*fd, buffer, sizeof buffer);
      // A pipe ends with 0, while a pseudo-terminal on Linux fails with EIO once its other side is
      // closed, so both count as the end.
      if (n <= 0) {
        closeIfOpen(*fd);
      } else {
        text->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  for (int* fd : {&toChild, &fromOut, &fromErr}) closeIfOpen(*fd);
  if (!exited) waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

RunResult runTool(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  const std::string& input) {
  RunSetup setup;
  setup.input = input;
  return runWith(args, cwd, setup);
}

RunResult runToolWith(const RunSetup& setup, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd) {
  return runWith(args, cwd, setup);
}

RunResult runPack(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  const std::vector<std::string>& environment) {
  RunSetup setup;
  setup.program = packPath();
  setup.environment = environment;
  return runWith(args, cwd, setup);
}

RunResult runToolInto(const std::string& stdoutPath, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd) {
  RunSetup setup;
  setup.stdoutPath = stdoutPath;
  return runWith(args, cwd, setup);
}

// The text goes through a file, and the program sits in single quotes for the shell. A non-zero
// exit discards what was already printed.
std::string jq(const std::string& program, const std::string& text) {
  ScratchDir dir;
  writeFile(dir / "in.json", Bytes(text.begin(), text.end()));
  const std::string command = "jq -r '" + program + "' '" + (dir / "in.json").string() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "jq failed";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return pclose(pipe) == 0 ? out : "jq failed";
}

}  // namespace fixture
