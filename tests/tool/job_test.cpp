// Runs in-process: jobs of the tool's library, one after the other in this
// process, each listing and writing what the program does for its image alone.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formatted_disk.h"
#include "host/host.h"
#include "job.h"
#include "run.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::FormattedDisk;
using fixture::UnpackRun;

struct JobOutcome {
  int status = -1;
  std::string out;
};

// Runs a job of `words` (the program's name first) in this process, its
// standard output caught in `caught`.
JobOutcome runJob(std::vector<std::string> words, const std::filesystem::path& caught) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::unique_ptr<Job> job(new Job);
  const MessageSettings messages;  // the C locale's
  connectJob(*job, messages);
  JobOutcome outcome;
  if (parseCommandLine(static_cast<int>(words.size()), argv.data(), messages, &job->options) !=
      Command::run) {
    return outcome;
  }
  keepStandardStreamsBinary();  // as the program does
  std::fflush(stdout);
  const int saved = dup(1);
  std::FILE* into = std::fopen(caught.string().c_str(), "wb");
  if (into == nullptr) return outcome;
  dup2(fileno(into), 1);
  std::fclose(into);
  outcome.status = runImageFile(*job);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  const Bytes bytes = fixture::readFile(caught);
  outcome.out.assign(bytes.begin(), bytes.end());
  return outcome;
}

TEST(Job, JobsInProcessOneAfterTheOtherEachAsTheProgram) {
  FormattedDisk one, two;
  one.addFile("FIRST", "TXT", fixture::pattern(700, 1));
  one.addFile("SECOND", "", fixture::pattern(3000, 2));
  two.addFile("THIRD", "BIN", fixture::pattern(1500, 3));
  two.addFile("FIRST", "TXT", fixture::pattern(40, 4));
  // One image of one disk, and one of two: files named by disk, the second
  // with a name the first job wrote too.
  UnpackRun single(fixture::build({one.image("ONE")}));
  UnpackRun pair(fixture::build({two.image("TWO"), one.image("THREE")}));
  ASSERT_EQ(single.result.status, 0) << single.result.err;
  ASSERT_EQ(pair.result.status, 0) << pair.result.err;
  for (int round = 0; round < 2; ++round) {  // the second round after jobs ran already
    for (const UnpackRun* run : {&single, &pair}) {
      fixture::ScratchDir dir;
      const std::filesystem::path out = dir / "out";
      std::filesystem::create_directory(out);
      const JobOutcome job =
          runJob({"d88unpack", "-C", out.string(), run->imagePath.string()}, dir / "listing");
      EXPECT_EQ(job.status, 0);
      EXPECT_EQ(job.out, run->result.out);
      EXPECT_EQ(fixture::filesIn(out), run->outputs());
      // The listings alone, told of each disk, as the program tells them.
      for (const char* form : {"--json", "-L"}) {
        const std::vector<std::string> listed{"-v", "-l", form, run->imagePath.string()};
        const fixture::RunResult program = fixture::runTool(listed, dir.path());
        std::vector<std::string> words{"d88unpack"};
        words.insert(words.end(), listed.begin(), listed.end());
        const JobOutcome listing = runJob(words, dir / "listing");
        EXPECT_EQ(listing.status, program.status) << form;
        EXPECT_EQ(listing.out, program.out) << form;
      }
    }
  }
}

}  // namespace
