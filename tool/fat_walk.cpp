#include "fat_walk.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "disk_image.h"
#include "file_system.h"
#include "listing.h"
#include "little_endian.h"
#include "messages.h"
#include "output_file.h"
#include "output_name.h"
#include "shift_jis.h"

namespace {

// A directory entry's fields, by offset.
constexpr int kEntrySize = 32;
constexpr int kAttributesOffset = 0x0B;
constexpr int kTimeOffset = 0x16;
constexpr int kDateOffset = 0x18;
constexpr int kFirstClusterOffset = 0x1A;
constexpr int kSizeOffset = 0x1C;

constexpr std::uint8_t kEndOfDirectory = 0x00;
constexpr std::uint8_t kDeleted = 0xE5;
constexpr std::uint8_t kStandsForE5 = 0x05;  // a name whose first byte is the lead byte 0xE5
constexpr std::uint8_t kVolumeLabel = 0x08;
constexpr std::uint8_t kFolder = 0x10;
constexpr std::uint8_t kLongName = 0x0F;

// One folder being walked: where its entries are read from, one sector at a time.
struct Level {
  std::uint32_t cluster;     // the cluster being read; 0 in the root directory
  std::int32_t sector;       // the logical sector in `buffer`
  std::int32_t sectorsLeft;  // sectors after it in this cluster (the root: in the root directory)
  std::int32_t entry;        // the next entry of the sector
  int pathLength;            // its path with a trailing slash; 0 for the root
  int columns;               // display columns of that path
  bool made;                 // its folder exists in the destination
  bool failed;               // its folder could not be made: its files are not written
  std::uint8_t buffer[kMaxSectorSize];
};

Level levels[kMaxFolderDepth + 1];
char entryPath[kMaxEntryPathSize];         // the path of the current entry, below the folder
char decoded[decodedSize(12)];             // the current entry's name in UTF-8, with -u
std::uint8_t folderClusters[(kMaxClusters + 2 + 7) / 8];  // clusters of folders met so far
std::uint32_t chainMark[kMaxClusters + 2];  // the file whose chain passed a cluster last
std::uint32_t chainGeneration = 0;

// File data passes through here a whole number of clusters at a time.
constexpr std::int32_t kCopyBufferSize = 128 * kMaxSectorSize;  // the largest cluster
std::uint8_t copyBuffer[kCopyBufferSize];

bool isMarked(std::uint32_t cluster) { return folderClusters[cluster / 8] >> (cluster % 8) & 1; }
void mark(std::uint32_t cluster) {
  folderClusters[cluster / 8] = static_cast<std::uint8_t>(folderClusters[cluster / 8] | 1u << (cluster % 8));
}

// Reads `level`'s sector into its buffer; what cannot be read is zeros, which
// ends the folder there.
void loadSector(const FatVolume& volume, Level& level) {
  std::memset(level.buffer, 0, sizeof level.buffer);
  readVolumeSector(diskImage, volume, level.sector, level.buffer);
  level.entry = 0;
}

// Moves `level` on to its next sector, following its cluster chain. False at
// the end of the folder; `*damaged` when its chain broke off.
bool nextSector(const FatVolume& volume, Level& level, bool* damaged) {
  if (level.sectorsLeft > 0) {
    ++level.sector;
    --level.sectorsLeft;
    loadSector(volume, level);
    return true;
  }
  if (level.cluster == 0) return false;  // the root directory has no chain
  const std::uint32_t next = fatEntry(volume, level.cluster);
  if (endsChain(next)) return false;
  if (!isDataCluster(volume, next) || isMarked(next)) {
    *damaged = true;
    return false;
  }
  mark(next);
  level.cluster = next;
  level.sector = clusterSector(volume, next);
  level.sectorsLeft = volume.sectorsPerCluster - 1;
  loadSector(volume, level);
  return true;
}

// Starts walking the folder whose chain starts at `cluster` (0: the root).
void enterFolder(const FatVolume& volume, Level& level, std::uint32_t cluster, int pathLength,
                 int columns) {
  level.cluster = cluster;
  if (cluster == 0) {
    level.sector = volume.rootStart;
    level.sectorsLeft = volume.rootSectors - 1;
  } else {
    mark(cluster);
    level.sector = clusterSector(volume, cluster);
    level.sectorsLeft = volume.sectorsPerCluster - 1;
  }
  level.pathLength = pathLength;
  level.columns = columns;
  level.made = cluster == 0;
  level.failed = false;
  loadSector(volume, level);
}

// Makes the folders of levels 1 to `depth` that are not there yet. False when
// one cannot be made: it is reported once, and its files are not written.
bool makeFoldersTo(const Extractor& run, const OutputFolder& folder, int depth) {
  if (!folder.usable) return false;
  for (int k = 1; k <= depth; ++k) {
    Level& level = levels[k];
    if (level.failed) return false;
    if (level.made) continue;
    const char saved = entryPath[level.pathLength - 1];
    entryPath[level.pathLength - 1] = '\0';  // without its trailing slash
    const char* path = pathIn(folder, entryPath);
    level.made = makeFolders(path, run.utf8);
    if (!level.made) {
      reportWriteFailure(path, messageEncoding(run.utf8));
      level.failed = true;
    }
    entryPath[level.pathLength - 1] = saved;
    if (level.failed) return false;
  }
  return true;
}

// The modification time an entry gives in local time, as DOS wrote it; -1
// when its date is no date. The start of the entry's hour is converted once
// for all the entries of that hour, which the files of a disk mostly share:
// no time zone changes its offset within an hour.
std::time_t entryTime(const std::uint8_t* entry) {
  static unsigned cachedHour = ~0u;
  static std::time_t cachedStart = -1;
  const unsigned date = d88::read16le(entry + kDateOffset);
  const unsigned time = d88::read16le(entry + kTimeOffset);
  const unsigned hour = date << 5 | time >> 11;
  if (hour != cachedHour) {
    std::tm local{};
    local.tm_year = 80 + static_cast<int>(date >> 9);
    local.tm_mon = static_cast<int>(date >> 5 & 0xF) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>(time >> 11);
    local.tm_isdst = -1;
    const bool valid = local.tm_mon >= 0 && local.tm_mon <= 11 && local.tm_mday > 0;
    cachedStart = valid ? std::mktime(&local) : -1;
    cachedHour = hour;
  }
  if (cachedStart == -1) return -1;
  return cachedStart + static_cast<std::time_t>((time >> 5 & 0x3F) * 60 + (time & 0x1F) * 2);
}

// Copies the chain of clusters from `first`, `size` bytes of it, to `out`.
// Bytes the chain does not deliver are zeros; true when it delivered all.
// Clusters that follow each other on the disk are read as one run of sectors.
bool copyChain(const FatVolume& volume, std::uint32_t first, std::uint32_t size, OutputFile* out) {
  const auto clusterBytes =
      static_cast<std::uint32_t>(volume.sectorsPerCluster * volume.bytesPerSector);
  ++chainGeneration;
  bool whole = true;
  std::uint32_t left = size;
  std::uint32_t filled = 0;
  std::int32_t runStart = 0, runSectors = 0;  // sectors still to read into the buffer
  std::uint32_t runOffset = 0;                // where they go
  const auto readRun = [&] {
    if (runSectors > 0 &&
        !readVolumeSectors(diskImage, volume, runStart, runSectors, copyBuffer + runOffset)) {
      whole = false;
    }
    runSectors = 0;
  };
  for (std::uint32_t cluster = first; left > 0;) {
    if (!isDataCluster(volume, cluster) || chainMark[cluster] == chainGeneration) {
      whole = false;  // free, reserved, out of range, or met before: a loop
      break;
    }
    chainMark[cluster] = chainGeneration;
    const std::uint32_t take = left < clusterBytes ? left : clusterBytes;
    const std::int32_t sector = clusterSector(volume, cluster);
    const auto sectors = static_cast<std::int32_t>(
        (take + static_cast<std::uint32_t>(volume.bytesPerSector) - 1) /
        static_cast<std::uint32_t>(volume.bytesPerSector));
    if (runSectors > 0 && runStart + runSectors == sector) {
      runSectors += sectors;
    } else {
      readRun();
      runStart = sector;
      runSectors = sectors;
      runOffset = filled;
    }
    filled += take;
    left -= take;
    if (left == 0 || filled + clusterBytes > kCopyBufferSize) {
      readRun();
      writeOutput(out, copyBuffer, filled);
      filled = 0;
    }
    if (left == 0) break;
    const std::uint32_t next = fatEntry(volume, cluster);
    if (endsChain(next)) {
      whole = false;  // the chain ends before the size does
      break;
    }
    cluster = next;
  }
  readRun();
  writeOutput(out, copyBuffer, filled);
  if (left > 0) {
    std::memset(copyBuffer, 0, kCopyBufferSize);
    for (; left > 0;) {
      const std::uint32_t zeros = left < kCopyBufferSize ? left : kCopyBufferSize;
      writeOutput(out, copyBuffer, zeros);
      left -= zeros;
    }
  }
  return whole;
}

// Extracts the file of `entry`, named `component`, at `entryPath` below
// `folder`, folder depth `depth`.
Extraction extractEntry(const Extractor& run, const OutputFolder& folder, int depth,
                        const FatVolume& volume, const std::uint8_t* entry, const char* component,
                        bool* damaged) {
  if (run.sink == Sink::nowhere) return Extraction::listed;
  if (!mayWriteName(run, component)) return Extraction::notInFolder;
  if (run.sink == Sink::files && !makeFoldersTo(run, folder, depth)) return Extraction::writeFailed;
  const char* path = pathIn(folder, entryPath);
  OutputFile out;
  const Extraction opened = beginOutput(run, path, &out);
  if (opened != Extraction::written) return opened;
  // A size beyond the whole volume cannot be the file's: it is cut there.
  const std::int64_t volumeBytes = std::int64_t{volume.totalSectors} * volume.bytesPerSector;
  const std::uint32_t listed = d88::read32le(entry + kSizeOffset);
  const auto size = static_cast<std::uint32_t>(listed < volumeBytes ? listed : volumeBytes);
  *damaged = !copyChain(volume, d88::read16le(entry + kFirstClusterOffset), size, &out) ||
             size < listed;
  return endOutput(run, &out, entryTime(entry));
}

}  // namespace

bool listAndExtractFat(const Extractor& run, const OutputFolder& folder, int disk,
                       const FatVolume& volume) {
  const MessageEncoding encoding = messageEncoding(run.utf8);
  const bool listing = run.sink != Sink::standardOutput;
  const bool everything = run.names == nullptr || run.names->count == 0;
  std::memset(folderClusters, 0, sizeof folderClusters);
  bool allWritten = true;
  int entryNumber = 0;
  int depth = 0;
  enterFolder(volume, levels[0], 0, 0, 0);
  while (depth >= 0) {
    Level& level = levels[depth];
    bool damagedFolder = false;
    if (level.entry * kEntrySize >= volume.bytesPerSector &&
        !nextSector(volume, level, &damagedFolder)) {
      if (damagedFolder) {
        entryPath[level.pathLength] = '\0';  // the folder's path, with its slash
        reportDamaged(entryPath);
        allWritten = false;
      }
      --depth;
      continue;
    }
    const std::uint8_t* raw = level.buffer + level.entry++ * kEntrySize;
    if (raw[0] == kEndOfDirectory) {  // nothing after it is read
      --depth;
      continue;
    }
    const std::uint8_t attributes = raw[kAttributesOffset];
    if (raw[0] == kDeleted || (attributes & kLongName) == kLongName ||
        (attributes & kVolumeLabel) != 0) {
      continue;
    }
    std::uint8_t entry[kEntrySize];
    std::memcpy(entry, raw, kEntrySize);
    if (entry[0] == kStandsForE5) entry[0] = kDeleted;
    char stored[kOutputNameSize];
    buildOutputName(entry, stored);
    if (std::strcmp(stored, ".") == 0 || std::strcmp(stored, "..") == 0) continue;  // links
    ++entryNumber;

    int columns = 0;
    const char* component = shownName(stored, run.utf8, decoded, sizeof decoded, &columns);
    const bool isFolder = (attributes & kFolder) != 0;
    std::snprintf(entryPath + level.pathLength,
                  static_cast<std::size_t>(kMaxEntryPathSize - level.pathLength), "%s", component);
    const int length = level.pathLength + static_cast<int>(std::strlen(component));
    const bool selected = selectsName(run.names, entryPath, run.utf8);
    const std::uint32_t first = d88::read16le(entry + kFirstClusterOffset);
    std::int32_t track = 0, record = 0;
    if (isDataCluster(volume, first)) locateSector(volume, clusterSector(volume, first), &track, &record);
    const std::uint32_t size = isFolder ? 0 : d88::read32le(entry + kSizeOffset);

    if (isFolder) {
      entryPath[length] = '/';
      entryPath[length + 1] = '\0';
      ListedEntry listed{disk,  entryNumber, entryPath, level.columns + columns + 1, entry,
                         attributes, track, record, 0, true, false};
      const bool safe = namesFileHere(component);
      const bool enter = safe && depth < kMaxFolderDepth && isDataCluster(volume, first) &&
                         !isMarked(first);
      if (selected && listing && !run.json) printEntryLine(listed);
      Extraction result = run.sink == Sink::nowhere ? Extraction::listed
                          : !safe                   ? Extraction::notInFolder
                                                    : Extraction::written;
      if (enter) {
        enterFolder(volume, levels[depth + 1], first, length + 1, listed.columns);
        ++depth;
        if (run.sink == Sink::files && (everything || selected) &&
            !makeFoldersTo(run, folder, depth)) {
          result = Extraction::writeFailed;
          allWritten = false;
        }
      } else if (safe) {
        // No real disk nests this deep, and a folder met twice is not walked again.
        listed.damaged = true;
      }
      if (selected && listing && run.json) printEntryJson(listed, result, run.utf8);
      if (selected && listed.damaged) {
        reportDamaged(entryPath);
        allWritten = false;
      }
      continue;
    }

    if (!selected) continue;
    ListedEntry listed{disk,  entryNumber, entryPath, level.columns + columns, entry,
                       attributes, track, record, size, false, false};
    if (listing && !run.json) printEntryLine(listed);
    bool damaged = false;
    const Extraction result = extractEntry(run, folder, depth, volume, entry, component, &damaged);
    listed.damaged = damaged;
    if (listing && run.json) printEntryJson(listed, result, run.utf8);
    if (result == Extraction::writeFailed) {
      if (folder.usable && !levels[depth].failed) {
        reportWriteFailure(pathIn(folder, entryPath), encoding);
      }
      allWritten = false;
    }
    if (damaged) {
      reportDamaged(entryPath);
      allWritten = false;
    }
  }
  return allWritten;
}
