// Jobs side by side in one process, each on its own streams: what each lists,
// reports and writes is what it does alone.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formatted_disk.h"
#include "job.h"
#include "run.h"
#include "scratch.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::FormattedDisk;

struct Caught {
  int status = -1;
  std::string out;
  std::string err;
};

// The bytes written to `stream` so far.
std::string contentsOf(std::FILE* stream) {
  std::fflush(stream);
  std::string text;
  std::rewind(stream);
  char piece[4096];
  for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, stream)) > 0;) {
    text.append(piece, got);
  }
  return text;
}

// A job of `words` (the options and operands, without the program's name)
// on streams of its own, its command line read: getopt keeps its place in
// the process, so command lines are read one at a time, before any job runs.
struct OwnJob {
  std::vector<std::string> words;
  std::vector<char*> argv;
  MessageSettings messages;  // the C locale's
  std::unique_ptr<Job> job{new Job};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  bool parsed = false;

  OwnJob(std::vector<std::string> operands, const char* prefix) : words(std::move(operands)) {
    words.insert(words.begin(), "d88unpack");
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (out == nullptr || err == nullptr) return;
    connectJob(*job, messages, out, err);
    job->report.prefix = prefix;
    parsed = parseCommandLine(static_cast<int>(words.size()), argv.data(), messages,
                              &job->options) == Command::run;
  }
  ~OwnJob() {
    if (out != nullptr) std::fclose(out);
    if (err != nullptr) std::fclose(err);
  }

  // Runs the job; what it listed, reported and returned.
  Caught run() {
    Caught caught;
    if (!parsed) return caught;
    caught.status = runImageFile(*job);
    caught.out = contentsOf(out);
    caught.err = contentsOf(err);
    return caught;
  }
};

Caught runAlone(const std::vector<std::string>& words, const char* prefix = nullptr) {
  return OwnJob(words, prefix).run();
}

TEST(JobsAtOnce, TwoJobsOnTwoThreadsEachAsAlone) {
  FormattedDisk one, two;
  one.addFile("FIRST", "TXT", fixture::pattern(700, 1));
  one.addFile("SECOND", "", fixture::pattern(30000, 2));
  two.addFile("THIRD", "BIN", fixture::pattern(15000, 3));
  two.addFile("FOURTH", "DAT", fixture::pattern(40, 4));
  fixture::ScratchDir dir;
  const std::string first = (dir / "one.d88").string();
  const std::string second = (dir / "two.d88").string();
  fixture::writeFile(first, fixture::build({one.image("ONE")}));
  fixture::writeFile(second, fixture::build({two.image("TWO"), one.image("THREE")}));
  // The listing and a message (a NAME that matches nothing), the JSON and
  // long listings, the files' bytes on the job's standard output, the sector map.
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> names;
  } forms[] = {{{"-v", "-l"}, {"*", "NOSUCH"}},
               {{"--json", "-l"}, {}},
               {{"-L", "-l"}, {}},
               {{"-O"}, {}},
               {{"--sectors"}, {}}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.options.front());
    std::vector<std::string> a = form.options, b = form.options;
    a.push_back(first);
    b.push_back(second);
    a.insert(a.end(), form.names.begin(), form.names.end());
    b.insert(b.end(), form.names.begin(), form.names.end());
    const Caught aloneA = runAlone(a), aloneB = runAlone(b);
    ASSERT_FALSE(aloneA.out.empty());
    ASSERT_FALSE(aloneB.out.empty());
    EXPECT_NE(aloneA.out, aloneB.out);
    for (int round = 0; round < 8; ++round) {
      OwnJob jobA(a, nullptr), jobB(b, nullptr);
      Caught atOnceA, atOnceB;
      std::thread threadA([&] { atOnceA = jobA.run(); });
      std::thread threadB([&] { atOnceB = jobB.run(); });
      threadA.join();
      threadB.join();
      EXPECT_EQ(atOnceA.status, aloneA.status);
      EXPECT_EQ(atOnceA.out, aloneA.out);
      EXPECT_EQ(atOnceA.err, aloneA.err);
      EXPECT_EQ(atOnceB.status, aloneB.status);
      EXPECT_EQ(atOnceB.out, aloneB.out);
      EXPECT_EQ(atOnceB.err, aloneB.err);
    }
  }
}

// Two jobs writing their files at once, each into its own folder: the files
// each leaves, and what it lists, are those it leaves alone.
TEST(JobsAtOnce, TwoJobsWritingFilesAtOnceEachAsAlone) {
  FormattedDisk one, two;
  for (int k = 0; k < 24; ++k) {
    one.addFile("ONE" + std::to_string(k), "TXT", fixture::pattern(500 + 97 * k, k));
    two.addFile("TWO" + std::to_string(k), "BIN", fixture::pattern(900 + 61 * k, 50 + k));
  }
  fixture::ScratchDir dir;
  const std::string first = (dir / "one.d88").string();
  const std::string second = (dir / "two.d88").string();
  fixture::writeFile(first, fixture::build({one.image("ONE")}));
  fixture::writeFile(second, fixture::build({two.image("TWO"), one.image("THREE")}));
  const auto folder = [&](const std::string& name) {
    const std::filesystem::path path = dir / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directory(path);
    return path;
  };
  const std::filesystem::path aloneA = folder("aloneA"), aloneB = folder("aloneB");
  const Caught listedA = runAlone({"-C", aloneA.string(), first});
  const Caught listedB = runAlone({"-s", "-C", aloneB.string(), second});
  ASSERT_EQ(listedA.status, 0) << listedA.err;
  ASSERT_EQ(listedB.status, 0) << listedB.err;
  for (int round = 0; round < 4; ++round) {
    const std::filesystem::path a = folder("a"), b = folder("b");
    OwnJob jobA({"-C", a.string(), first}, nullptr);
    OwnJob jobB({"-s", "-C", b.string(), second}, nullptr);
    Caught atOnceA, atOnceB;
    std::thread threadA([&] { atOnceA = jobA.run(); });
    std::thread threadB([&] { atOnceB = jobB.run(); });
    threadA.join();
    threadB.join();
    EXPECT_EQ(atOnceA.status, 0) << atOnceA.err;
    EXPECT_EQ(atOnceB.status, 0) << atOnceB.err;
    EXPECT_EQ(atOnceA.out, listedA.out);
    EXPECT_EQ(atOnceB.out, listedB.out);
    EXPECT_EQ(fixture::filesIn(a), fixture::filesIn(aloneA));
    EXPECT_EQ(fixture::filesIn(b), fixture::filesIn(aloneB));
  }
}

// A job's messages about what its image holds can begin with a name of the
// job's choosing; without one, they are the bytes they always were.
TEST(JobsAtOnce, APrefixBeginsEveryMessageAboutTheImage) {
  FormattedDisk one;
  one.addFile("FIRST", "TXT", fixture::pattern(700, 1));
  fixture::ScratchDir dir;
  const std::string image = (dir / "one.d88").string();
  fixture::writeFile(image, fixture::build({one.image("ONE")}));
  const Caught plain = runAlone({"-l", image, "NOSUCH"});
  EXPECT_EQ(plain.err, "NOSUCH: not found\n");
  EXPECT_EQ(plain.status, 1);
  const Caught named = runAlone({"-l", image, "NOSUCH"}, "games/alpha.d88");
  EXPECT_EQ(named.err, "games/alpha.d88: NOSUCH: not found\n");
  EXPECT_EQ(named.out, plain.out);
  // -F fat on a disk that holds none: the disk's message.
  const Caught noVolume = runAlone({"-F", "fat", "-l", image}, "games/alpha.d88");
  EXPECT_EQ(noVolume.err, "games/alpha.d88: disk 1: no FAT volume\n");
  // A message about the image file itself names it already: no prefix.
  const std::string missing = (dir / "missing.d88").string();
  EXPECT_EQ(runAlone({missing}, "games/alpha.d88").err, runAlone({missing}).err);
}

}  // namespace
