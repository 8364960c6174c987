/*
 * Drives the mtools commands through the shell to format, fill and read back a FAT volume in a raw
 * image file. The volume's state lives in that file, so bytes(), tree() and image() read it afresh
 * and see what the commands so far have written. Failures of the commands that change it do not
 * throw but are gathered in ok_, which a test should check after the last step.
 */
#include "mtools_volume.h"

#include <cstdio>
#include <cstdlib>

namespace fixture {
namespace {

// Wraps the text in single quotes, where the shell expands nothing. A quote inside closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// mtools reads no configuration of the user's and takes any geometry; long
// names are UTF-8 on both sides.
const char* kEnvironment = "MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8 ";

// Collects standard output only. `status` must not be null; it gets -1 if the pipe cannot be
// opened, else what pclose returns, where 0 is success.
std::string capture(const std::string& command, int* status) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  // Reads to the end before pclose, which waits for the command to finish.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  *status = pclose(pipe);
  return out;
}

}  // namespace

bool haveMtools() {
  return std::system(
             "command -v mformat >/dev/null && command -v mcopy >/dev/null && "
             "command -v mmd >/dev/null && command -v mdir >/dev/null && "
             "command -v mdel >/dev/null") == 0;
}

// `raw` has been moved from once the body runs, so the body uses raw_. `formatOptions` is left
// unquoted on purpose of its form: it may hold several options, which the shell must split.
MtoolsVolume::MtoolsVolume(std::filesystem::path raw, const Geometry& geometry,
                           const std::string& formatOptions)
    : raw_(std::move(raw)), geometry_(geometry) {
  // Clears away an earlier image, so mformat -C creates the file anew; a missing file is no error
  // here.
  std::filesystem::remove(raw_);
  run("mformat -C -i " + quoted(raw_.string()) + " -t " + std::to_string(geometry.cylinders) +
      " -h " + std::to_string(geometry.heads) + " -s " + std::to_string(geometry.sectors) + " -S " +
      std::to_string(geometry.sizeCode) + " " + formatOptions + " ::");
}

// Returns ok_, not the result of this one command: after one failure it stays false, though later
// commands still run.
bool MtoolsVolume::run(const std::string& command) {
  const std::string clock =
      clock_ >= 0 ? "SOURCE_DATE_EPOCH=" + std::to_string(clock_) + " " : std::string();
  // The leading assignments apply only to the command directly after them, so `command` must be a
  // single command, not a chain.
  const std::string line = kEnvironment + clock + command + " >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0) ok_ = false;
  return ok_;
}

void MtoolsVolume::makeFolder(const std::string& path) {
  run("mmd -i " + quoted(raw_.string()) + " " + quoted("::/" + path));
}

void MtoolsVolume::write(const std::string& path, const Bytes& data) {
  // mcopy copies from a host file, so the data passes through a temporary one beside the image. It
  // is removed even when the copy fails, since run does not throw for that.
  const std::filesystem::path source = raw_.string() + ".file";
  writeFile(source, data);
  run("mcopy -o -i " + quoted(raw_.string()) + " " + quoted(source.string()) + " " +
      quoted("::/" + path));
  std::filesystem::remove(source);
}

void MtoolsVolume::remove(const std::string& path) {
  run("mdel -i " + quoted(raw_.string()) + " " + quoted("::/" + path));
}

bool mtoolsCopyOut(const std::filesystem::path& raw, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // -n keeps mcopy from asking before it overwrites a file in `folder`, which would stall a test.
  const std::string line = kEnvironment + std::string("mcopy -s -n -m -i ") + quoted(raw.string()) +
                           " ::/ " + quoted(folder.string() + "/") + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

bool MtoolsVolume::copyOut(const std::filesystem::path& folder) const {
  return mtoolsCopyOut(raw_, folder);
}

std::vector<std::string> mtoolsTree(const std::filesystem::path& raw) {
  int status = 0;
  const std::string out =
      capture(kEnvironment + std::string("mdir -/ -b -i ") + quoted(raw.string()) + " ::", &status);
  std::vector<std::string> paths;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = out.substr(start, end - start);
    // Keeps only lines that are paths and strips the drive prefix: ::/GAMES/A.TXT becomes
    // GAMES/A.TXT.
    if (line.rfind("::/", 0) == 0) paths.push_back(line.substr(3));
  }
  // Paths read before the failure stay in the list, ahead of this marker.
  if (status != 0) paths.push_back("(mdir failed)");
  return paths;
}

std::vector<std::string> MtoolsVolume::tree() const { return mtoolsTree(raw_); }

Bytes MtoolsVolume::bytes() const { return readFile(raw_); }

Image MtoolsVolume::image(const std::string& name) const {
  return imageFromRaw(bytes(), geometry_, name);
}

}  // namespace fixture
