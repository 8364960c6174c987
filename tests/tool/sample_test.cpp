// The sample image kept in the repository: made by the builder, and what the
// README shows for it.
#include <gtest/gtest.h>

#include "sample.h"
#include "unpack_run.h"

namespace {

TEST(Sample, CommittedImageIsTheBuildersOutput) {
  EXPECT_EQ(fixture::readFile(D88_SAMPLE_IMAGE), fixture::sampleImage())
      << "regenerate it with: make_sample examples/sample.d88";
}

TEST(Sample, ListsBothDisks) {
  fixture::UnpackRun run(fixture::sampleImage());
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.out,
            "README.TXT    TRACK:01 SECTOR:06 SIZE:0400\n"
            "HELLO.BAS     TRACK:01 SECTOR:08 SIZE:04b0\n"
            "DATA.BIN      TRACK:02 SECTOR:02 SIZE:1194\n"
            "NOTES         TRACK:03 SECTOR:02 SIZE:012c\n"
            "MANUAL.TXT    TRACK:01 SECTOR:06 SIZE:07d0\n"
            "SCORES.DAT    TRACK:02 SECTOR:01 SIZE:0280\n");
  EXPECT_EQ(run.outputs().size(), 6u);
}

}  // namespace
