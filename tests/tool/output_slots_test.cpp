// Files written by several threads at once through the host's output files:
// each ends under its own name with its own bytes, however the descriptors'
// numbers are reused from one file to the next.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/host.h"
#include "scratch.h"
#include "unpack_run.h"

namespace {

TEST(OutputSlots, ThreadsWriteTheirFilesAtOnce) {
  fixture::ScratchDir dir;
  const FolderHandle folder = openDestination(dir.path().string().c_str(), false, false);
  ASSERT_NE(folder, kNoFolder);
  constexpr int kThreads = 8, kFiles = 1500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([folder, t, &dir] {
      for (int k = 0; k < kFiles; ++k) {
        const std::string name = "T" + std::to_string(t) + "F" + std::to_string(k);
        const std::string path = (dir / name).string();
        int fd = -1;
        const Opened opened = openOutput(folder, name.c_str(), path.c_str(), false, false,
                                         FileIdentity{false, 0, 0}, nullptr, &fd);
        if (opened != Opened::created && opened != Opened::replacing) continue;
        writeAll(fd, reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
        int error = 0;
        endOutputFile(fd, true, name.size(), -1, &error);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  closeFolder(folder);
  const auto files = fixture::filesIn(dir.path());
  EXPECT_EQ(files.size(), std::size_t{kThreads * kFiles});
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), name);
  }
}

}  // namespace
