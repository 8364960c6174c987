// A run stopped at each step of writing a file, and a run whose folders are
// swapped for links while it writes, made deterministic by the test build's
// test points (tool/test_point.h): the run tells each step on descriptor 3
// and waits on descriptor 4 until the test lets it go on.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"
#include "formatted_disk.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "paused_run.h"
#include "raw_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::PausedRun;
using fixture::ScratchDir;
namespace fs = std::filesystem;

const Bytes kFirst = fixture::pattern(3000, 1);
const Bytes kSecond = fixture::pattern(5000, 2);
const Bytes kThird = fixture::pattern(700, 3);
const Bytes kOld = {'o', 'l', 'd'};

Bytes threeFiles() {
  fixture::FormattedDisk disk(2);
  disk.addFile("FIRST", "", kFirst);
  disk.addFile("SECOND", "", kSecond);
  disk.addFile("THIRD", "", kThird);
  return fixture::build({disk.image()});
}

// A 2D disk of 40 x 2 x 16 sectors of 256 bytes: its raw image, 320 KiB,
// is written in three pieces.
const fixture::Geometry kRawGeometry{40, 2, 16, 1};
const Bytes kRaw = fixture::pattern(40 * 2 * 16 * 256, 9);

// The runs' two ways of making a file: anonymous where the file system can
// (the settings add nothing), and under a temporary name as elsewhere.
const std::vector<std::string> kWithout = {"", "D88UNPACK_WITHOUT=O_TMPFILE"};

// SIGQUIT ends a run with a core dump, which must not land among its files.
void noCoreFiles() {
  rlimit none{};
  getrlimit(RLIMIT_CORE, &none);
  none.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &none);
}

// Every name in `folder`, hidden ones too.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Interrupted at each step of writing a file, new or replacing one: the run
// ends by the signal, the file is not there cut short (a new one is not there
// at all, an old one is whole), no temporary file is left, the files before
// it are written; and -n afterwards adds exactly what is missing.
TEST(Interruption, NoFileStaysCutShort) {
  const Bytes raw = fixture::build({fixture::imageFromRaw(kRaw, kRawGeometry, "RAW")});
  const std::string listing = "10 END\n";
  struct Run {
    const char* what;
    std::vector<std::string> options;
    Bytes image;
    std::string file;                 // the file interrupted
    Bytes bytes;                      // what it holds when whole
    std::vector<std::string> before;  // files written before it
  };
  std::vector<Run> runs = {
      {"a file", {}, threeFiles(), "SECOND", kSecond, {"FIRST"}},
      {"a raw image of three pieces", {"--raw"}, raw, "01.img", kRaw, {}},
      {"an FDI file", {"--fdi"}, raw, "01.fdi", {}, {}},
      {"a single-disk file", {"--split"}, raw, "01.d88", raw, {}},
      {"a program as text",
       {"-F", "n88basic", "--text"},
       fixture::build({fixture::n88ProgramDisk()}),
       "START.txt",
       Bytes(listing.begin(), listing.end()),
       {}},
  };
  {  // the FDI file as a whole run writes it: a header, then the raw image
    ScratchDir alone;
    fixture::writeFile(alone / "image.d88", raw);
    const fixture::RunResult result = fixture::runTool({"--fdi", "image.d88"}, alone.path());
    ASSERT_EQ(result.status, 0) << result.err;
    runs[2].bytes = fixture::readFile(alone / "01.fdi");
    ASSERT_GT(runs[2].bytes.size(), kRaw.size());
    EXPECT_TRUE(std::equal(kRaw.begin(), kRaw.end(),
                           runs[2].bytes.end() - static_cast<std::ptrdiff_t>(kRaw.size())));
  }
  const struct {
    const char* step;
    int skip;  // points of that step to pass first ("write" once: cut after one piece)
  } steps[] = {{"open", 0}, {"write", 0}, {"write", 1}, {"close", 0}, {"rename", 0}};
  noCoreFiles();
  std::vector<std::pair<int, std::string>> signals;  // each signal, with each way of making a file
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (const std::string& without : kWithout) signals.emplace_back(signal, without);
  }
  for (const auto& run : runs) {
    for (const auto& step : steps) {
      for (const bool replacing : {false, true}) {
        for (const auto& [signal, without] : signals) {
          if (step.skip > 0 && run.bytes.size() <= 128 * 1024) continue;  // one piece only
          SCOPED_TRACE(
              std::string(run.what) + ", " + step.step + " " + std::to_string(step.skip) +
              (replacing ? ", replacing" : ", fresh") + ", signal " + std::to_string(signal) +
              (without.empty() ? "" : ", as without " + without.substr(without.find('=') + 1)));
          ScratchDir dir;
          fixture::writeFile(dir / "image.d88", run.image);
          fs::create_directories(dir / "out");
          if (replacing) {
            fixture::writeFile(dir / "out" / run.file, kOld);
            for (const std::string& name : run.before) fixture::writeFile(dir / "out" / name, kOld);
          }
          std::vector<std::string> args = run.options;
          args.push_back("../image.d88");
          PausedRun paused(D88UNPACK_POINTS_EXE, args, dir / "out", dir.path(), {without});
          // The file being written is the one of the last "open"; its steps
          // are counted from there.
          std::string current;
          int seen = 0;
          bool stopped = false;
          for (std::string at, name; !stopped && paused.next(&at, &name);) {
            if (at == "open") current = fs::path(name).filename();
            if (at == step.step && current == run.file && seen++ == step.skip) {
              stopped = true;
              const int status = paused.wait(signal);
              EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
              break;
            }
            paused.resume();
          }
          ASSERT_TRUE(stopped);
          std::vector<std::string> expected = run.before;
          if (replacing) expected.push_back(run.file);
          std::sort(expected.begin(), expected.end());
          EXPECT_EQ(namesIn(dir / "out"), expected);
          if (replacing) {
            EXPECT_EQ(fixture::readFile(dir / "out" / run.file), kOld);
          }
          if (!replacing) {
            for (const std::string& name : run.before) {
              EXPECT_FALSE(fixture::readFile(dir / "out" / name).empty()) << name;
            }
            // -n afterwards adds exactly what is missing.
            args.insert(args.begin(), "-n");
            const fixture::RunResult again = fixture::runTool(args, dir / "out");
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(fixture::readFile(dir / "out" / run.file), run.bytes);
          }
        }
      }
    }
  }
}

// A folder swapped for a link to a folder outside while the run writes
// into it, at the open of a file and just before a complete file takes its
// name: no byte goes outside. The run goes on in the folder it holds (moved,
// still inside the destination), or fails where that folder was removed.
TEST(Race, AFolderSwappedForALinkSendsNothingOutside) {
  fixture::FormattedDisk second(2);
  second.addFile("OTHER", "", kThird);
  const Bytes twoDisks = fixture::build({fixture::FormattedDisk(2).image(), second.image()});
  fixture::FormattedDisk flat(2);
  flat.addFile("FIRST", "", kFirst);
  flat.addFile("SECOND", "", kSecond);
  const Bytes flatImage = fixture::build({flat.image(), second.image()});
  const Bytes programs =
      fixture::build({fixture::n88ProgramDisk("FIRST"), fixture::n88ProgramDisk("SECOND")});
  Bytes fatImage;
  if (fixture::haveMtools()) {
    ScratchDir raw;
    fixture::MtoolsVolume volume(raw / "v.raw", {80, 2, 9, 2});
    volume.makeFolder("GAMES");
    volume.write("GAMES/ONE.TXT", kFirst);
    volume.write("GAMES/TWO.TXT", kSecond);
    volume.write("GAMES/THREE.TXT", kThird);
    ASSERT_TRUE(volume.ok());
    fatImage = fixture::build({volume.image("FAT")});
  }
  const struct {
    const char* what;
    std::vector<std::string> options;
    const Bytes* image;
    std::string swapped;  // below the scene
    std::string file;     // the swap comes as this file (its path as the run names it) is written
  } cases[] = {
      {"the folder of a disk", {"-s", "-C", "dest"}, &flatImage, "dest/01", "dest/01/SECOND"},
      {"the destination", {"-s", "-C", "dest"}, &flatImage, "dest", "dest/01/SECOND"},
      {"a FAT folder", {"-F", "fat", "-C", "dest"}, &fatImage, "dest/GAMES", "dest/GAMES/TWO.TXT"},
      {"the folder of a disk, --raw",
       {"-s", "--raw", "-C", "dest"},
       &twoDisks,
       "dest/01",
       "dest/01/01.img"},
      {"the folder of a disk, --split",
       {"-s", "--split", "-C", "dest"},
       &twoDisks,
       "dest/02",
       "dest/02/02.d88"},
      {"the folder of a disk, --fdi",
       {"-s", "--fdi", "-C", "dest"},
       &twoDisks,
       "dest/02",
       "dest/02/02.fdi"},
      {"the folder of a disk, --text",
       {"-s", "-F", "n88basic", "--text", "-C", "dest"},
       &programs,
       "dest/02",
       "dest/02/SECOND.txt"},
  };
  for (const auto& c : cases) {
    if (c.image->empty()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
    for (const bool removed : {false, true}) {
      for (const char* step : {"open", "rename"}) {
        SCOPED_TRACE(std::string(c.what) + (removed ? ", removed" : ", moved") + ", at " + step);
        ScratchDir dir;
        fixture::writeFile(dir / "image.d88", *c.image);
        fs::create_directories(dir / "outside");
        fixture::writeFile(dir / "outside" / "victim", kOld);
        std::vector<std::string> args = c.options;
        args.push_back("image.d88");
        // At "rename" the files exist already: the second run replaces them.
        if (std::string(step) == "rename") {
          const fixture::RunResult first = fixture::runTool(args, dir.path());
          ASSERT_EQ(first.status, 0) << first.err;
        }
        PausedRun paused(D88UNPACK_POINTS_EXE, args, dir.path(), dir.path());
        std::string current;
        bool swapped = false;
        for (std::string at, name; paused.next(&at, &name);) {
          if (at == "open") current = name;
          if (!swapped && at == step && current == c.file) {
            swapped = true;
            const fs::path folder = dir / c.swapped;
            if (removed) {
              fs::remove_all(folder);
            } else {
              fs::rename(folder, folder.string() + ".moved");
            }
            fs::create_symlink(dir / "outside", folder);
          }
          paused.resume();
        }
        const int status = paused.wait(0);
        EXPECT_TRUE(swapped);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        if (!removed) {
          EXPECT_EQ(WEXITSTATUS(status), 0) << paused.err();
        }
        EXPECT_EQ(namesIn(dir / "outside"), std::vector<std::string>{"victim"});
        EXPECT_EQ(fixture::readFile(dir / "outside" / "victim"), kOld);
        if (!removed) {  // the file went where the run held its folder
          const std::string moved = c.swapped + ".moved" + c.file.substr(c.swapped.size());
          EXPECT_TRUE(fs::is_regular_file(dir / moved)) << moved;
        }
      }
    }
  }
}

// SIGKILL, which no program can catch, at each step of a run that writes
// new files and replaces others: no file is ever cut short under its name,
// and at most one temporary file is left (none while files are anonymous,
// whose temporary name lasts only from the link to the rename).
TEST(Interruption, SigkillLeavesAtMostOneTemporaryFile) {
  const Bytes image = threeFiles();
  const std::map<std::string, Bytes> whole = {
      {"FIRST", kFirst}, {"SECOND", kSecond}, {"THIRD", kThird}};
  for (const std::string& without : kWithout) {
    for (int killAt = 0;; ++killAt) {
      ScratchDir dir;
      fixture::writeFile(dir / "image.d88", image);
      fs::create_directories(dir / "out");
      fixture::writeFile(dir / "out" / "SECOND", kOld);  // replaced; FIRST and THIRD are new
      PausedRun paused(D88UNPACK_POINTS_EXE, {"../image.d88"}, dir / "out", dir.path(), {without});
      std::string where;
      int step = 0;
      for (std::string at, name; paused.next(&at, &name) && step <= killAt; ++step) {
        if (step == killAt) {
          where = at + " " + name;
          break;
        }
        paused.resume();
      }
      if (where.empty()) break;  // the run ended before this step
      const int status = paused.wait(SIGKILL);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      SCOPED_TRACE("killed at " + where + (without.empty() ? "" : ", " + without));
      int temporaries = 0;
      for (const std::string& entry : namesIn(dir / "out")) {
        const Bytes bytes = fixture::readFile(dir / "out" / entry);
        if (whole.count(entry) != 0) {
          EXPECT_TRUE(bytes == whole.at(entry) || (entry == "SECOND" && bytes == kOld)) << entry;
        } else {
          ++temporaries;
          EXPECT_EQ(entry.rfind(".d88unpack-", 0), 0u) << entry;
          EXPECT_FALSE(without.empty()) << entry << ": a temporary name while files are anonymous";
        }
      }
      EXPECT_LE(temporaries, 1);
    }
  }
}

// Every regular file in `folder` by inode: its name and permission bits.
std::map<ino_t, std::pair<std::string, mode_t>> modesIn(const fs::path& folder) {
  std::map<ino_t, std::pair<std::string, mode_t>> modes;
  for (const std::string& name : namesIn(folder)) {
    struct stat status {};
    if (lstat((folder / name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      modes[status.st_ino] = {name, status.st_mode & 07777};
    }
  }
  return modes;
}

// The bits of every file in the destination at every step of a run (new
// files and replacing ones, anonymous or under a temporary name, under each
// umask): never one that the file lacks once complete, and an old file's
// never changed.
TEST(Steps, NoOutputIsEverWiderThanItsFinalMode) {
  const std::vector<std::string> names = {"NEW", "PRIVATE", "GROUP", "WONLY"};
  fixture::FormattedDisk disk(2);
  for (std::size_t k = 0; k < names.size(); ++k) {
    disk.addFile(names[k], "", fixture::pattern(2000 + 100 * k, static_cast<int>(k) + 1));
  }
  const Bytes image = fixture::build({disk.image()});
  const std::map<std::string, mode_t> old = {{"PRIVATE", 0600}, {"GROUP", 0640}, {"WONLY", 0200}};
  for (const mode_t mask : {022, 077, 0277}) {
    for (const std::string& without : kWithout) {
      SCOPED_TRACE("umask " + std::to_string(mask) + (without.empty() ? "" : ", " + without));
      ScratchDir dir;
      fixture::writeFile(dir / "image.d88", image);
      fs::create_directories(dir / "out");
      std::map<ino_t, mode_t> oldModes;
      std::vector<int> held;  // the old files, held so that no new file takes their inode numbers
      for (const auto& [name, mode] : old) {
        const fs::path at = dir / "out" / name;
        fixture::writeFile(at, kOld);
        ASSERT_EQ(chmod(at.c_str(), mode), 0);
        held.push_back(open(at.c_str(), O_PATH | O_CLOEXEC));
        struct stat status {};
        ASSERT_EQ(fstat(held.back(), &status), 0);
        oldModes[status.st_ino] = mode;
      }
      const mode_t before = umask(mask);
      PausedRun paused(D88UNPACK_POINTS_EXE, {"../image.d88"}, dir / "out", dir.path(), {without});
      umask(before);
      std::map<ino_t, std::vector<std::pair<std::string, mode_t>>> seen;
      for (std::string at, name; paused.next(&at, &name);) {
        for (const auto& [inode, file] : modesIn(dir / "out")) {
          seen[inode].push_back({at + " " + name + ": " + file.first, file.second});
        }
        paused.resume();
      }
      const int status = paused.wait(0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << paused.err();
      const auto final = modesIn(dir / "out");
      std::map<std::string, mode_t> finalByName;
      for (const auto& [inode, file] : final) finalByName[file.first] = file.second;
      std::map<std::string, mode_t> expected = old;
      expected["NEW"] = 0666 & ~mask;
      EXPECT_EQ(finalByName, expected);
      for (const auto& [inode, modes] : seen) {
        const auto wasOld = oldModes.find(inode);
        const auto isOutput = final.find(inode);
        for (const auto& [where, mode] : modes) {
          if (wasOld != oldModes.end()) {
            EXPECT_EQ(mode, wasOld->second) << where;
          } else if (isOutput != final.end()) {
            EXPECT_EQ(mode & ~isOutput->second.second, 0u)
                << where << ", ends " << isOutput->second.second;
          } else {
            ADD_FAILURE() << where << ": gone by the end of a whole run";
          }
        }
      }
      for (const int fd : held) close(fd);
    }
  }
}

// Another process that shares the destination moves every file there out
// and plants a symbolic link in its place, and under each output's name that
// is free, at any one step of a run that replaces files: no link is moved
// onto another name, nothing outside is written, none of the run's bytes stay
// outside (a moved old file keeps its own, a moved complete file its own),
// and each file that could not be put under its name is reported, exit 1.
TEST(Race, ALinkPlantedAtAnyStepIsNeverMovedOntoAnotherName) {
  fixture::FormattedDisk disk(2);
  const std::map<std::string, Bytes> outputs = {{"PUBLIC", fixture::pattern(3000, 1)},
                                                {"SECRET", fixture::pattern(700, 2)},
                                                {"FRESH", fixture::pattern(500, 3)}};
  for (const char* name : {"PUBLIC", "SECRET", "FRESH"}) disk.addFile(name, "", outputs.at(name));
  const Bytes image = fixture::build({disk.image()});
  const Bytes oldPublic(9000, 0x11);
  const Bytes oldSecret(100, 0x22);
  const auto scene = [&](const ScratchDir& dir) {
    fixture::writeFile(dir / "image.d88", image);
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "outside");
    fixture::writeFile(dir / "outside" / "victim", kOld);
    fixture::writeFile(dir / "out" / "PUBLIC", oldPublic);
    fixture::writeFile(dir / "out" / "SECRET", oldSecret);
    chmod((dir / "out" / "SECRET").c_str(), 0600);
  };
  const auto isLink = [](const fs::path& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  };
  for (const std::string& without : kWithout) {
    int steps = 0;
    {
      ScratchDir dir;
      scene(dir);
      PausedRun paused(D88UNPACK_POINTS_EXE, {"../image.d88"}, dir / "out", dir.path(), {without});
      for (std::string at, name; paused.next(&at, &name); ++steps) paused.resume();
      paused.wait(0);
    }
    ASSERT_GT(steps, 8);
    for (int plantAt = 0; plantAt < steps; ++plantAt) {
      ScratchDir dir;
      scene(dir);
      PausedRun paused(D88UNPACK_POINTS_EXE, {"../image.d88"}, dir / "out", dir.path(), {without});
      std::set<std::string> planted;
      struct Moved {
        std::string name;
        Bytes bytes;
        bool old;
      };
      std::vector<Moved> moved;
      std::string where;
      int step = 0;
      for (std::string at, name; paused.next(&at, &name); ++step) {
        if (step == plantAt) {
          where = at + " " + name;
          for (const std::string& entry : namesIn(dir / "out")) {
            if (isLink(dir / "out" / entry)) continue;
            const Bytes bytes = fixture::readFile(dir / "out" / entry);
            fs::rename(dir / "out" / entry, dir / "outside" / (entry + ".moved"));
            moved.push_back({entry, bytes, bytes == oldPublic || bytes == oldSecret});
            fs::create_symlink(dir / "outside" / "victim", dir / "out" / entry);
            planted.insert(entry);
          }
          for (const auto& [output, bytes] : outputs) {
            if (planted.count(output) == 0 &&
                !fs::exists(fs::symlink_status(dir / "out" / output))) {
              fs::create_symlink(dir / "outside" / "victim", dir / "out" / output);
              planted.insert(output);
            }
          }
        }
        paused.resume();
      }
      const int status = paused.wait(0);
      SCOPED_TRACE("planted at " + where + (without.empty() ? "" : ", " + without));
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(fixture::readFile(dir / "outside" / "victim"), kOld);
      for (const Moved& m : moved) {
        const Bytes now = fixture::readFile(dir / "outside" / (m.name + ".moved"));
        if (m.old || outputs.count(m.name) != 0) {
          EXPECT_EQ(now, m.bytes) << m.name;  // an old file, or a complete one: never written after
        } else {
          EXPECT_TRUE(now.empty())
              << m.name << " holds " << now.size() << " bytes";  // the run's own
        }
      }
      bool allWritten = true;
      for (const std::string& entry : namesIn(dir / "out")) {
        if (isLink(dir / "out" / entry)) {
          EXPECT_EQ(planted.count(entry), 1u) << entry << ": a link moved here";
        } else {
          EXPECT_EQ(outputs.count(entry), 1u) << entry << ": left by the run";
        }
      }
      for (const auto& [output, bytes] : outputs) {
        // Written: under its name, or there complete when the other process moved it.
        bool written =
            !isLink(dir / "out" / output) && fixture::readFile(dir / "out" / output) == bytes;
        for (const Moved& m : moved) written = written || (m.name == output && m.bytes == bytes);
        allWritten = allWritten && written;
      }
      EXPECT_EQ(WEXITSTATUS(status) == 0, allWritten) << paused.err();
    }
  }
}

}  // namespace
