// Cluster chains: a file's clusters, each naming the next in its file
// system's table, walked once to measure the file and then read in pieces,
// and all of a volume's checked before its writer changes it. N88-BASIC,
// Hu-BASIC and F-BASIC share them; each says only what its table holds for
// one cluster and where a cluster's sectors lie.
#pragma once

#include <cstdint>

#include "volume_entry.h"

/// What a file system's table says of one cluster of a chain.
enum class LinkKind {
  next,    ///< another cluster follows: `next`
  last,    ///< the chain ends with it
  broken,  ///< free, reserved or outside the set: the chain breaks off before it
};

struct ClusterLink {
  LinkKind kind;
  std::uint32_t next;     ///< the cluster after it, for LinkKind::next
  std::uint32_t sectors;  ///< its sectors that hold the file's bytes
};

/// The most clusters a walked chain's table has: one byte a cluster.
constexpr std::uint32_t kMaxChainClusters = 256;

/// No bound on the sectors a walk takes.
constexpr std::uint32_t kWholeChain = ~std::uint32_t{0};

/// What a walk found.
struct ChainWalk {
  std::uint32_t sectors;  ///< of the clusters walked
  bool ended;             ///< it reached the chain's last cluster
};

/// Walks the chain from `first` over clusters 0 to `count` - 1 (at most
/// kMaxChainClusters), as `linkOf(k)` (a ClusterLink) tells each, giving
/// each cluster that holds the file's bytes to `visit(k)` in order. It ends
/// with the last cluster, breaks off before a cluster at or past `count`, one
/// met before (a loop) or one linkOf calls broken, and stops once its
/// clusters hold `enough` sectors.
template <typename LinkOf, typename Visit>
ChainWalk walkChain(std::uint32_t first, std::uint32_t count, std::uint32_t enough, LinkOf linkOf,
                    Visit visit) {
  ChainWalk walk{0, false};
  bool met[kMaxChainClusters] = {};
  // `met` bounds the walk, whatever the caller gives.
  if (count > kMaxChainClusters) count = kMaxChainClusters;
  for (std::uint32_t k = first; walk.sectors < enough && k < count && !met[k];) {
    met[k] = true;
    const ClusterLink link = linkOf(k);
    if (link.kind == LinkKind::broken) break;
    visit(k);
    walk.sectors += link.sectors;
    if (link.kind == LinkKind::last) {
      walk.ended = true;
      break;
    }
    k = link.next;
  }
  return walk;
}

/// What the chain check takes of one directory entry.
struct ChainStart {
  bool file;              ///< it holds a file whose chain is checked
  std::uint32_t first;    ///< the chain's first cluster
  std::uint32_t sectors;  ///< the sectors the chain must hold at the least
};

/// How one file system gives its files' chains to chainsAreSound: plain
/// functions over its entries' bytes and over its volume `V` as mounted.
template <typename V>
struct ChainReading {
  ChainStart (*startOf)(const std::uint8_t* entry);
  ClusterLink (*linkOf)(const V& volume, std::uint32_t k);
};

/// True when the chain of every file in `directory` (`entries` entries of
/// `entrySize` bytes) over clusters 0 to `count` - 1 ends, holds its sectors
/// and shares no cluster with another file's, as `reading` reads them from
/// `volume`: what a writer asks before it changes a volume, so that freeing
/// one file's chain never frees another's.
template <typename V>
bool chainsAreSound(const V& volume, const ChainReading<V>& reading, std::uint32_t count,
                    const std::uint8_t* directory, std::int32_t entries, std::int32_t entrySize) {
  bool used[kMaxChainClusters] = {};
  bool sound = true;
  for (std::int32_t e = 0; e < entries && sound; ++e) {
    const ChainStart start = reading.startOf(directory + e * entrySize);
    if (!start.file) continue;
    const ChainWalk walk = walkChain(
        start.first, count, kWholeChain,
        [&volume, &reading](std::uint32_t k) { return reading.linkOf(volume, k); },
        [&used, &sound](std::uint32_t k) {
          sound = sound && !used[k];
          used[k] = true;
        });
    sound = sound && walk.ended && walk.sectors >= start.sectors;
  }
  return sound;
}

/// Reads the next piece of a chain that a walk measured (the cursor's
/// `left` ends it before any cluster that breaks it) into `dest`
/// (kPieceSize bytes of room): whole clusters of `clusterBytes` but for the
/// last. `readCluster(k, sectors, at)` reads the first `sectors` sectors of
/// cluster k (of `sectorSize` bytes) to `at`, false when one was not whole;
/// `nextOf(k)` is the cluster after k. Returns the bytes delivered; 0 at the end.
template <typename ReadCluster, typename NextOf>
std::int32_t readChain(EntryCursor* cursor, std::uint32_t count, std::uint32_t clusterBytes,
                       std::uint32_t sectorSize, ReadCluster readCluster, NextOf nextOf,
                       std::uint8_t* dest) {
  std::uint32_t filled = 0;
  while (cursor->left > 0 && filled + clusterBytes <= static_cast<std::uint32_t>(kPieceSize)) {
    const std::uint32_t k = cursor->next;
    if (k >= count) {  // cannot happen after the walk; no read past the table
      cursor->damaged = true;
      break;
    }
    const std::uint32_t take = cursor->left < clusterBytes ? cursor->left : clusterBytes;
    const auto sectors = static_cast<std::int32_t>((take + sectorSize - 1) / sectorSize);
    if (!readCluster(k, sectors, dest + filled)) cursor->damaged = true;
    filled += take;
    cursor->left -= take;
    cursor->next = nextOf(k);
  }
  return static_cast<std::int32_t>(filled);
}
