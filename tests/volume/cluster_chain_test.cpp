// Cluster chains walked over a table of links, and read back in pieces.
#include "cluster_chain.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A table of one entry a cluster, as the Disk BASICs keep it: a next
// cluster below 0xC0, 0xC0 + n the last of n sectors, anything else broken.
ClusterLink linkIn(const std::vector<std::uint8_t>& table, std::uint32_t k) {
  const std::uint8_t value = table[k];
  if (value >= 0xC1 && value <= 0xC8) return {LinkKind::last, 0, value - 0xC0u};
  if (value >= 0xC0) return {LinkKind::broken, 0, 0};
  return {LinkKind::next, value, 8};
}

TEST(ClusterChain, WalksToTheLastClusterOrBreaksOffBeforeTheFault) {
  //                                  0     1     2     3     4     5     6     7
  const std::vector<std::uint8_t> table{0x02, 0xC3, 0x05, 0x03, 0xFF, 0x01, 0x06, 0x09};
  const struct {
    std::uint32_t first;
    std::uint32_t enough;
    std::vector<std::uint32_t> visited;
    std::uint32_t sectors;
    bool ended;
  } cases[] = {
      {0, kWholeChain, {0, 2, 5, 1}, 27, true},  // 0 → 2 → 5 → 1, last of 3 sectors
      {1, kWholeChain, {1}, 3, true},
      {3, kWholeChain, {3}, 8, false},  // 3 names itself: a loop
      {4, kWholeChain, {}, 0, false},   // broken at once
      {6, kWholeChain, {6}, 8, false},  // 6 names itself
      {7, kWholeChain, {7}, 8, false},  // 7 names 9, past the set
      {8, kWholeChain, {}, 0, false},   // the first is past the set
      {0, 9, {0, 2}, 16, false},        // enough once 9 sectors are held
      {0, 8, {0}, 8, false},
      {0, 0, {}, 0, false},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> visited;
    const ChainWalk walk = walkChain(
        c.first, 8, c.enough, [&table](std::uint32_t k) { return linkIn(table, k); },
        [&visited](std::uint32_t k) { visited.push_back(k); });
    EXPECT_EQ(visited, c.visited) << c.first << " " << c.enough;
    EXPECT_EQ(walk.sectors, c.sectors) << c.first << " " << c.enough;
    EXPECT_EQ(walk.ended, c.ended) << c.first << " " << c.enough;
  }
}

// A directory of 3-byte entries for the chain check: in use (nonzero), the
// first cluster, and the sectors its chain must hold.
ChainStart startIn(const std::uint8_t* raw) { return {raw[0] != 0, raw[1], raw[2]}; }

TEST(ClusterChain, ChainsAreSoundWhenEachEndsAndNoTwoShareACluster) {
  const ChainReading<std::vector<std::uint8_t>> reading{startIn, linkIn};
  const struct {
    const char* what;
    std::vector<std::uint8_t> table;
    std::vector<std::uint8_t> directory;
    bool sound;
  } cases[] = {
      // 0 → 2 → 5 (last of 2 sectors) and 1 → 3 (last of 8); an unused entry
      // naming cluster 2 is not a file.
      {"sound",
       {0x02, 0x03, 0x05, 0xC8, 0xFF, 0xC2, 0xFF, 0xFF},
       {1, 0, 18, 1, 1, 16, 0, 2, 0},
       true},
      {"no files", {0xFF, 0xFF}, {0, 0, 0}, true},
      {"chains meet", {0x02, 0x02, 0xC1, 0xFF}, {1, 0, 0, 1, 1, 0}, false},
      {"two files start alike", {0xC1, 0xFF}, {1, 0, 0, 1, 0, 0}, false},
      {"a loop", {0x01, 0x02, 0x00, 0xFF}, {1, 0, 0}, false},
      {"a cluster names itself", {0x00, 0xC1}, {1, 1, 0, 1, 0, 0}, false},
      {"a link past the clusters", {0x01, 0x08, 0xFF, 0xFF}, {1, 0, 0}, false},
      {"a first cluster past them", {0xC1, 0xFF}, {1, 2, 0}, false},
      {"a link to a free cluster", {0x01, 0xFF}, {1, 0, 0}, false},
      {"shorter than its sectors", {0x01, 0xC3}, {1, 0, 12}, false},
      {"just its sectors", {0x01, 0xC3}, {1, 0, 11}, true},
      {"a fault after a sound file", {0xC1, 0x01}, {1, 0, 0, 1, 1, 0}, false},
  };
  for (const auto& c : cases) {
    const auto count = static_cast<std::uint32_t>(c.table.size());
    const auto entries = static_cast<std::int32_t>(c.directory.size() / 3);
    EXPECT_EQ(chainsAreSound(c.table, reading, count, c.directory.data(), entries, 3), c.sound)
        << c.what;
  }
}

TEST(ClusterChain, ReadsWholeClustersAPieceAndTheLastInPart) {
  // Clusters of 64 KiB: two fit a piece. A chain 3 → 0 → 2 → 1 of 200000 bytes.
  const std::uint32_t clusterBytes = 64 * 1024;
  const std::vector<std::uint32_t> next{2, 1, 1, 0};
  std::vector<std::pair<std::uint32_t, std::int32_t>> reads;
  std::vector<std::uint8_t> dest(kPieceSize);
  EntryCursor cursor{};
  cursor.next = 3;
  cursor.left = 200000;
  const auto readCluster = [&reads](std::uint32_t k, std::int32_t sectors, std::uint8_t*) {
    reads.emplace_back(k, sectors);
    return k != 2;  // cluster 2 has a sector that is not whole
  };
  const auto nextOf = [&next](std::uint32_t k) { return next[k]; };
  std::vector<std::int32_t> pieces;
  for (std::int32_t got;
       (got = readChain(&cursor, 4, clusterBytes, 256, readCluster, nextOf, dest.data())) > 0;) {
    pieces.push_back(got);
  }
  EXPECT_EQ(pieces, (std::vector<std::int32_t>{131072, 68928}));
  // The last cluster's 3392 bytes are 14 sectors, the last one in part.
  EXPECT_EQ(reads, (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                       {3, 256}, {0, 256}, {2, 256}, {1, 14}}));
  EXPECT_TRUE(cursor.damaged);
  // A cluster past the table is never read: the read ends there, damaged.
  EntryCursor past{};
  past.next = 4;
  past.left = 100;
  reads.clear();
  EXPECT_EQ(readChain(&past, 4, clusterBytes, 256, readCluster, nextOf, dest.data()), 0);
  EXPECT_TRUE(reads.empty());
  EXPECT_TRUE(past.damaged);
}

}  // namespace
