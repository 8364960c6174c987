// Whatever already lies in the destination, nothing is ever written outside
// it and the image is never written: links, FIFOs, devices and shared files
// under an entry's name, and links where the tool makes a folder, through the
// real executable. Then the image reached as standard input or standard output.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"
#include "formatted_disk.h"
#include "host/host.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
using fixture::ScratchDir;
namespace fs = std::filesystem;

const Bytes kHello = fixture::pattern(700, 1);
const Bytes kVictim = {'v', 'i', 'c', 't', 'i', 'm'};

// A scratch folder with the image, the destination `dest` and a folder
// `outside` whose one file must never change.
struct Scene {
  explicit Scene(const Bytes& image) : bytes(image) {
    fixture::writeFile(dir / "image.d88", image);
    fs::create_directories(dir / "dest");
    fs::create_directories(dir / "outside");
    fixture::writeFile(dir / "outside" / "victim", kVictim);
  }
  RunResult run(std::vector<std::string> options) const {
    options.push_back("image.d88");
    return fixture::runTool(options, dir.path());
  }
  bool outsideUnchanged() const {
    return fixture::filesIn(dir / "outside") == std::map<std::string, Bytes>{{"victim", kVictim}} &&
           fixture::readFile(dir / "image.d88") == bytes;
  }
  ScratchDir dir;
  Bytes bytes;
};

Bytes flatImage() {
  fixture::FormattedDisk disk(2);
  disk.addFile("HELLO", "TXT", kHello);
  return fixture::build({disk.image()});
}

// What a run with `options` writes into an empty destination, file by file.
std::map<std::string, Bytes> writtenAlone(const Bytes& image,
                                          const std::vector<std::string>& options) {
  Scene scene(image);
  const RunResult result = scene.run(options);
  EXPECT_EQ(result.status, 0) << result.err;
  return fixture::filesIn(scene.dir / "dest");
}

bool isPlainFile(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
}

// What may already lie under the entry's name.
struct Existing {
  const char* what;
  bool (*make)(const fs::path& at, const Scene& scene);  // false: cannot be made here
};

const std::vector<Existing>& existingKinds() {
  static const std::vector<Existing> kinds = {
      {"a symbolic link to a file outside",
       [](const fs::path& at, const Scene& s) {
         fs::create_symlink(s.dir / "outside" / "victim", at);
         return true;
       }},
      {"a dangling symbolic link",
       [](const fs::path& at, const Scene& s) {
         fs::create_symlink(s.dir / "outside" / "new", at);
         return true;
       }},
      {"a hard link to a file outside",
       [](const fs::path& at, const Scene& s) {
         fs::create_hard_link(s.dir / "outside" / "victim", at);
         return true;
       }},
      {"a FIFO", [](const fs::path& at, const Scene&) { return mkfifo(at.c_str(), 0644) == 0; }},
      {"a character device",  // made only where the test may (as root)
       [](const fs::path& at, const Scene&) {
         return mknod(at.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
       }},
      {"a regular file",
       [](const fs::path& at, const Scene&) {
         fixture::writeFile(at, Bytes(9000, 0x33));
         return true;
       }},
  };
  return kinds;
}

TEST(Destination, AnExistingNameIsNeverWrittenThrough) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX links, FIFOs and devices";
  const Bytes flat = flatImage();
  const Bytes program = fixture::build({fixture::n88ProgramDisk()});
  const struct {
    const char* how;
    std::vector<std::string> options;
    const Bytes& image;
    fs::path file;  // below the scene's folder
  } sinks[] = {
      {"flat", {"-C", "dest"}, flat, fs::path("dest") / "HELLO.TXT"},
      {"flat, a folder per disk",
       {"-s", "-C", "dest"},
       flat,
       fs::path("dest") / "01" / "HELLO.TXT"},
      {"--text",
       {"-F", "n88basic", "--text", "-C", "dest"},
       program,
       fs::path("dest") / "START.txt"},
      {"--raw", {"--raw", "-C", "dest"}, flat, fs::path("dest") / "01.img"},
      {"--fdi", {"--fdi", "-C", "dest"}, flat, fs::path("dest") / "01.fdi"},
      {"--split, a folder per disk",
       {"-s", "--split", "-C", "dest"},
       flat,
       fs::path("dest") / "01" / "01.d88"},
  };
  for (const auto& sink : sinks) {
    const std::map<std::string, Bytes> alone = writtenAlone(sink.image, sink.options);
    const std::string below = sink.file.lexically_relative("dest").generic_string();
    ASSERT_EQ(alone.count(below), 1u) << sink.how;
    for (const Existing& kind : existingKinds()) {
      SCOPED_TRACE(std::string(sink.how) + ", " + kind.what);
      Scene scene(sink.image);
      fs::create_directories((scene.dir / sink.file).parent_path());
      if (!kind.make(scene.dir / sink.file, scene)) continue;
      const RunResult result = scene.run(sink.options);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      EXPECT_TRUE(isPlainFile(scene.dir / sink.file));
      EXPECT_EQ(fixture::readFile(scene.dir / sink.file), alone.at(below));
      EXPECT_TRUE(scene.outsideUnchanged());
    }
    for (const Existing& kind : existingKinds()) {  // -n keeps whatever is there, untouched
      SCOPED_TRACE(std::string(sink.how) + ", -n, " + kind.what);
      Scene scene(sink.image);
      fs::create_directories((scene.dir / sink.file).parent_path());
      if (!kind.make(scene.dir / sink.file, scene)) continue;
      std::vector<std::string> options = sink.options;
      options.push_back("-n");
      const RunResult result = scene.run(options);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_TRUE(fs::exists(fs::symlink_status(scene.dir / sink.file)));
      EXPECT_TRUE(scene.outsideUnchanged());
    }
  }
}

TEST(Destination, AFolderThatIsALinkIsNeverFollowed) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX links";
  {  // the folder of a disk
    Scene scene(flatImage());
    fs::create_symlink(scene.dir / "outside", scene.dir / "dest" / "01");
    const RunResult result = scene.run({"-s", "-C", "dest"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "dest/01: " + fixture::kWriteFailure);
    EXPECT_TRUE(scene.outsideUnchanged());
  }
  {  // the destination itself may be a link: the user's choice
    Scene scene(flatImage());
    fs::create_directories(scene.dir / "real");
    fs::create_symlink(scene.dir / "real", scene.dir / "link");
    const RunResult result = scene.run({"-C", "link"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fixture::readFile(scene.dir / "real" / "HELLO.TXT"), kHello);
  }
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  {  // a FAT volume's folder: reported once, its files not written, the rest written
    ScratchDir raw;
    fixture::MtoolsVolume volume(raw / "v.raw", {80, 2, 9, 2});
    volume.makeFolder("GAMES");
    volume.write("GAMES/IN.TXT", kHello);
    volume.write("GAMES/TWO.TXT", kHello);
    volume.write("HELLO.TXT", kHello);
    ASSERT_TRUE(volume.ok());
    for (const auto& kind : existingKinds()) {
      SCOPED_TRACE(kind.what);
      Scene scene(fixture::build({volume.image("FAT")}));
      if (!kind.make(scene.dir / "dest" / "GAMES", scene)) continue;
      const RunResult result = scene.run({"-F", "fat", "-C", "dest"});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "dest/GAMES: " + fixture::kWriteFailure);
      EXPECT_EQ(fixture::readFile(scene.dir / "dest" / "HELLO.TXT"), kHello);
      EXPECT_TRUE(scene.outsideUnchanged());
      // --json: the folder and every file below it failed, the rest was written.
      const RunResult json = scene.run({"-F", "fat", "--json", "-C", "dest"});
      EXPECT_EQ(json.err, "dest/GAMES: " + fixture::kWriteFailure);
      for (const auto& [name, said] :
           std::vector<std::pair<std::string, std::string>>{{"GAMES/", "writeFailed"},
                                                            {"GAMES/IN.TXT", "writeFailed"},
                                                            {"GAMES/TWO.TXT", "writeFailed"},
                                                            {"HELLO.TXT", "written"}}) {
        const std::size_t line = json.out.find("\"name\": \"" + name + "\"");
        ASSERT_NE(line, std::string::npos) << name << "\n" << json.out;
        const std::string text = json.out.substr(line, json.out.find('\n', line) - line);
        EXPECT_NE(text.find("\"result\": \"" + said + "\", \"modified\": \""), std::string::npos)
            << text;
      }
      EXPECT_TRUE(scene.outsideUnchanged());
    }
  }
}

// --raw, --fdi, --split and the files of --text with -s: a disk folder that
// is a link stops its whole disk too, reported once; --json says that
// nothing of it was written.
TEST(Destination, AWholeDiskIsNeverWrittenThroughALinkedFolder) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX links";
  const Bytes flat = flatImage();
  const Bytes program = fixture::build({fixture::n88ProgramDisk()});
  const struct {
    std::vector<std::string> options;
    const Bytes& image;
  } outputs[] = {
      {{"--raw"}, flat},
      {{"--fdi"}, flat},
      {{"--split"}, flat},
      {{"-F", "n88basic", "--text"}, program},
  };
  for (const auto& output : outputs) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(output.options.back() + (json ? " --json" : ""));
      Scene scene(output.image);
      fs::create_symlink(scene.dir / "outside", scene.dir / "dest" / "01");
      std::vector<std::string> options = {"-s", "-C", "dest"};
      options.insert(options.end(), output.options.begin(), output.options.end());
      if (json) options.push_back("--json");
      const RunResult result = scene.run(options);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "dest/01: " + fixture::kWriteFailure);
      EXPECT_TRUE(scene.outsideUnchanged());
      if (json) {
        EXPECT_NE(result.out.find("\"result\": \"writeFailed\"}"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("\"result\": \"written\"}"), std::string::npos) << result.out;
      }
    }
  }
}

// An existing file is replaced only by a complete new one: a write that
// fails (a full disk) leaves the old file whole and no temporary file
// behind; a replaced file keeps its permission bits.
TEST(Destination, AnExistingFileIsReplacedWhole) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX file size limit and permission bits";
  {
    Scene scene(flatImage());
    const Bytes old(100, 0x55);
    fixture::writeFile(scene.dir / "dest" / "HELLO.TXT", old);
    fixture::RunSetup full;
    full.fileSizeLimit = 512;  // HELLO.TXT holds 700 bytes
    const RunResult result =
        fixture::runToolWith(full, {"-C", "dest", "image.d88"}, scene.dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "dest/HELLO.TXT: " + fixture::kWriteFailure);
    EXPECT_EQ(fixture::filesIn(scene.dir / "dest"),
              (std::map<std::string, Bytes>{{"HELLO.TXT", old}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(scene.dir / "dest"), fs::directory_iterator()),
              1);
  }
  {
    Scene scene(flatImage());
    fixture::writeFile(scene.dir / "dest" / "HELLO.TXT", Bytes(9000, 0x33));
    ASSERT_EQ(chmod((scene.dir / "dest" / "HELLO.TXT").c_str(), 0604), 0);
    const RunResult result = scene.run({"-C", "dest"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fixture::readFile(scene.dir / "dest" / "HELLO.TXT"), kHello);
    struct stat status {};
    ASSERT_EQ(stat((scene.dir / "dest" / "HELLO.TXT").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
  }
  {  // one replaced file's old bytes, of another length and other bits, take the next one's
    fixture::FormattedDisk disk(2);
    const std::vector<std::pair<std::string, Bytes>> files = {{"A", fixture::pattern(3000, 1)},
                                                              {"B", fixture::pattern(700, 2)},
                                                              {"C", fixture::pattern(5000, 3)},
                                                              {"D", fixture::pattern(10, 4)}};
    for (const auto& [name, bytes] : files) disk.addFile(name, "", bytes);
    Scene scene(fixture::build({disk.image()}));
    const std::vector<std::pair<Bytes, mode_t>> old = {
        {Bytes(100, 1), 0600}, {Bytes(9000, 2), 0640}, {Bytes(1, 3), 0604}, {Bytes(6000, 4), 0644}};
    for (std::size_t k = 0; k < files.size(); ++k) {
      const fs::path at = scene.dir / "dest" / files[k].first;
      fixture::writeFile(at, old[k].first);
      ASSERT_EQ(chmod(at.c_str(), old[k].second), 0);
    }
    const RunResult result = scene.run({"-C", "dest"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fixture::filesIn(scene.dir / "dest"),
              (std::map<std::string, Bytes>(files.begin(), files.end())));
    EXPECT_EQ(std::distance(fs::directory_iterator(scene.dir / "dest"), fs::directory_iterator()),
              4);
    for (std::size_t k = 0; k < files.size(); ++k) {
      struct stat status {};
      ASSERT_EQ(stat((scene.dir / "dest" / files[k].first).c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, old[k].second) << files[k].first;
    }
  }
}

// Writes `bytes` to `name` in `folder` as the run does; false when it cannot.
bool writeOutput(FolderHandle folder, const std::string& name, const std::string& bytes) {
  int fd = -1;
  const FileIdentity none{false, 0, 0};
  const Opened opened =
      openOutput(folder, name.c_str(), name.c_str(), false, false, none, nullptr, &fd);
  if (opened != Opened::created && opened != Opened::replacing) return false;
  const bool written =
      writeAll(fd, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  int error = 0;
  return endOutputFile(fd, written, bytes.size(), -1, &error);
}

// A replaced file leaves nothing of its own behind, and entries of the names
// the run gives its temporary files are files like any others: never taken
// for the run's own, never written over, never moved onto another name.
TEST(Destination, ANameLikeTheRunsTemporaryFileIsAFileLikeAnyOther) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the POSIX replacement";
  ScratchDir dir;
  fixture::writeFile(dir / "A", Bytes(10, 1));
  fixture::writeFile(dir / "B", Bytes(10, 2));
  std::map<std::string, Bytes> others;
  for (int k = 0; k < 8; ++k) {
    const std::string name =
        ".d88unpack-" + std::to_string(getpid()) + "-" + std::to_string(k) + ".tmp";
    others[name] = Bytes(5, static_cast<std::uint8_t>(k));
    fixture::writeFile(dir / name, others[name]);
  }
  const FolderHandle folder = openDestination(dir.path().c_str(), false, false);
  ASSERT_NE(folder, kNoFolder);
  ASSERT_TRUE(writeOutput(folder, "A", "new A"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 10);
  const std::string entry = others.begin()->first;
  EXPECT_TRUE(writeOutput(folder, entry, "an entry's own"));
  EXPECT_TRUE(writeOutput(folder, "B", "new B"));
  closeFolder(folder);
  const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
  std::map<std::string, Bytes> expected = others;
  expected[entry] = text("an entry's own");
  expected["A"] = text("new A");
  expected["B"] = text("new B");
  EXPECT_EQ(fixture::filesIn(dir.path()), expected);
}

// A replaced file's old inode is never another file's: no other file ever
// inherits its ACL or label.
TEST(Destination, NoReplacedFileInheritsAnotherOnesAttributes) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the POSIX replacement";
  fixture::FormattedDisk disk(2);
  disk.addFile("A", "", fixture::pattern(3000, 1));
  disk.addFile("B", "", fixture::pattern(700, 2));
  Scene scene(fixture::build({disk.image()}));
  fixture::writeFile(scene.dir / "dest" / "A", Bytes(5000, 3));
  fixture::writeFile(scene.dir / "dest" / "B", Bytes(100, 4));
  const std::string a = (scene.dir / "dest" / "A").string();
  if (setxattr(a.c_str(), "user.mark", "A's", 3, 0) != 0)
    GTEST_SKIP() << "no extended attributes here";
  const RunResult result = scene.run({"-C", "dest"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fixture::readFile(scene.dir / "dest" / "A"), fixture::pattern(3000, 1));
  EXPECT_EQ(fixture::readFile(scene.dir / "dest" / "B"), fixture::pattern(700, 2));
  const std::string b = (scene.dir / "dest" / "B").string();
  EXPECT_EQ(listxattr(b.c_str(), nullptr, 0), 0);
}

// A process that holds a replaced file (a pager, tail -f, a backup, a
// mapping, a writer) keeps the old file as it was: its bytes, its mode and its
// length, whatever the run writes after it; what a held writer adds reaches no
// file of the run.
TEST(Destination, AHeldOldFileKeepsItsBytesModeAndLength) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX descriptors and modes";
  fixture::FormattedDisk disk(2);
  const std::vector<std::pair<std::string, Bytes>> files = {{"PUBLIC", fixture::pattern(3000, 1)},
                                                            {"SECRET", fixture::pattern(700, 2)},
                                                            {"THIRD", fixture::pattern(5000, 3)}};
  for (const auto& [name, bytes] : files) disk.addFile(name, "", bytes);
  Scene scene(fixture::build({disk.image()}));
  const std::vector<std::pair<Bytes, mode_t>> old = {
      {Bytes(9000, 0x11), 0644}, {Bytes(100, 0x22), 0600}, {Bytes(20, 0x33), 0640}};
  struct Held {
    int reader, writer;
    void* mapping;
    struct stat status;
  };
  std::vector<Held> held;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const fs::path at = scene.dir / "dest" / files[k].first;
    fixture::writeFile(at, old[k].first);
    ASSERT_EQ(chmod(at.c_str(), old[k].second), 0);
    Held h{open(at.c_str(), O_RDONLY), open(at.c_str(), O_WRONLY | O_APPEND), nullptr, {}};
    ASSERT_GE(h.reader, 0);
    ASSERT_GE(h.writer, 0);
    ASSERT_EQ(fstat(h.reader, &h.status), 0);
    h.mapping = mmap(nullptr, old[k].first.size(), PROT_READ, MAP_SHARED, h.reader, 0);
    ASSERT_NE(h.mapping, MAP_FAILED);
    held.push_back(h);
  }
  const RunResult result = scene.run({"-C", "dest"});
  EXPECT_EQ(result.status, 0) << result.err;
  const Bytes added = {'a', 'd', 'd', 'e', 'd'};
  for (std::size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(files[k].first);
    const Held& h = held[k];
    struct stat after {};
    ASSERT_EQ(fstat(h.reader, &after), 0);
    EXPECT_EQ(after.st_size, h.status.st_size);
    EXPECT_EQ(after.st_mode, h.status.st_mode);
    Bytes bytes(old[k].first.size() + 1);
    EXPECT_EQ(pread(h.reader, bytes.data(), bytes.size(), 0),
              static_cast<ssize_t>(old[k].first.size()));
    bytes.pop_back();
    EXPECT_EQ(bytes, old[k].first);
    const auto* mapped = static_cast<const std::uint8_t*>(h.mapping);
    EXPECT_EQ(Bytes(mapped, mapped + old[k].first.size()), old[k].first);
    EXPECT_EQ(write(h.writer, added.data(), added.size()), static_cast<ssize_t>(added.size()));
    struct stat now {};
    ASSERT_EQ(stat((scene.dir / "dest" / files[k].first).c_str(), &now), 0);
    EXPECT_NE(now.st_ino, h.status.st_ino);
    EXPECT_EQ(now.st_mode & 07777, old[k].second);
  }
  EXPECT_EQ(fixture::filesIn(scene.dir / "dest"),
            (std::map<std::string, Bytes>(files.begin(), files.end())));
  for (std::size_t k = 0; k < files.size(); ++k) {
    munmap(held[k].mapping, old[k].first.size());
    close(held[k].reader);
    close(held[k].writer);
  }
}

// A file-size limit as `ulimit -f` sets it, SIGXFSZ at its default: the write
// past it fails and is reported with its cause, exit 1, and the run goes on;
// no file stays cut short under its name, none under a temporary one, an old
// file stays whole.
TEST(Destination, AFileSizeLimitFailsTheFileItCuts) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX file size limit";
  fixture::FormattedDisk disk(2);
  disk.addFile("SMALL", "", fixture::pattern(100, 1));
  disk.addFile("BIG", "", fixture::pattern(700, 2));
  disk.addFile("LAST", "", fixture::pattern(50, 3));
  const Bytes image = fixture::build({disk.image()});
  const Bytes old(300, 0x44);
  for (const bool replacing : {false, true}) {
    for (const bool keep : {false, true}) {
      if (replacing && keep) continue;  // -n keeps BIG: nothing is cut
      SCOPED_TRACE(std::string(replacing ? "replacing" : "fresh") + (keep ? ", -n" : ""));
      Scene scene(image);
      if (replacing) fixture::writeFile(scene.dir / "dest" / "BIG", old);
      fixture::RunSetup limited;
      limited.fileSizeLimit = 512;
      limited.fileSizeSignal = true;
      limited.locale = "C.UTF-8";  // the detailed messages, which give the cause
      std::vector<std::string> args = {"-C", "dest", "image.d88"};
      if (keep) args.insert(args.begin(), "-n");
      const RunResult result = fixture::runToolWith(limited, args, scene.dir.path());
      EXPECT_EQ(result.status, 1) << result.err;
      EXPECT_NE(result.err.find("BIG"), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(std::strerror(EFBIG)), std::string::npos) << result.err;
      std::map<std::string, Bytes> expected = {{"SMALL", fixture::pattern(100, 1)},
                                               {"LAST", fixture::pattern(50, 3)}};
      if (replacing) expected["BIG"] = old;
      EXPECT_EQ(fixture::filesIn(scene.dir / "dest"), expected);
      EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(scene.dir / "dest"),
                                                       fs::directory_iterator())),
                expected.size());
    }
  }
}

TEST(Destination, ABackslashIsAnOrdinaryByteOfAPath) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "a separator on Windows";
  Scene scene(flatImage());
  const RunResult result = scene.run({"-C", "out\\"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fixture::readFile(scene.dir / "out\\" / "HELLO.TXT"), kHello);
}

TEST(Destination, TheImageIsNeverWritten) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "no identity of files on Windows";
  fixture::FormattedDisk disk(2);
  disk.addFile("IMG", "D88", Bytes(100, 0x01));
  disk.addFile("OK", "", Bytes(10, 0x02));
  const Bytes bytes = fixture::build({disk.image()});
  {  // read from standard input redirected from the image, which lies in the destination
    ScratchDir dir;
    fs::create_directories(dir / "dest");
    fixture::writeFile(dir / "dest" / "IMG.D88", bytes);
    fixture::RunSetup fromFile;
    fromFile.stdinPath = (dir / "dest" / "IMG.D88").string();
    const RunResult result = fixture::runToolWith(fromFile, {"-C", "dest", "-"}, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "dest/IMG.D88: " + fixture::kWriteFailure);
    EXPECT_EQ(fixture::readFile(dir / "dest" / "IMG.D88"), bytes);
    EXPECT_EQ(fixture::readFile(dir / "dest" / "OK"), Bytes(10, 0x02));
  }
  {  // a symbolic link to the image under an entry's name
    ScratchDir dir;
    fs::create_directories(dir / "dest");
    fixture::writeFile(dir / "img.d88", bytes);
    fs::create_symlink(dir / "img.d88", dir / "dest" / "IMG.D88");
    const RunResult result = fixture::runTool({"-C", "dest", "img.d88"}, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "dest/IMG.D88: " + fixture::kWriteFailure);
    EXPECT_EQ(fixture::readFile(dir / "img.d88"), bytes);
  }
  for (const auto& options : {std::vector<std::string>{"-O"}, std::vector<std::string>{"-l"}}) {
    SCOPED_TRACE(options[0]);  // standard output appended to the image: refused first
    ScratchDir dir;
    fixture::writeFile(dir / "img.d88", bytes);
    fixture::RunSetup intoImage;
    intoImage.stdoutPath = (dir / "img.d88").string();
    std::vector<std::string> args = options;
    args.push_back("img.d88");
    const RunResult result = fixture::runToolWith(intoImage, args, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "img.d88: input file is output file\n");
    EXPECT_EQ(fixture::readFile(dir / "img.d88"), bytes);
  }
}

}  // namespace
