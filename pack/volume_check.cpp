#include "volume_check.h"

#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "image_output.h"
#include "shift_jis.h"
#include "writer_registry.h"

bool volumeSound(D88Image& reader, Volume& volume, std::uint8_t* piece) {
  for (VolumeEntry entry;;) {
    const WalkStep step = nextEntry(reader, volume, &entry);
    if (step == WalkStep::end) return true;
    if (step == WalkStep::damagedFolder || entry.damaged) return false;
    if (entry.folder) {
      if (entry.walkable && !enterFolder(reader, volume, entry)) return false;
      continue;
    }
    EntryCursor cursor;
    startReading(volume, entry, &cursor);
    while (readEntry(reader, volume, &cursor, piece) > 0) {
    }
    if (cursor.damaged) return false;
  }
}

namespace {

bool samePath(const char* a, const char* b, std::size_t length, bool anyCase) {
  for (std::size_t k = 0; k < length; ++k) {
    char x = a[k], y = b[k];
    if (anyCase && x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (anyCase && y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The item stored under `path` (FAT's names in either case of their ASCII
// letters, as the volume finds them); null for none.
PackItem* itemAt(PackJob& job, const char* path, std::size_t length, bool anyCase) {
  // The last item of a name is the one stored: an earlier one was replaced.
  for (int k = job.itemCount - 1; k >= 0; --k) {
    PackItem& item = job.items[k];
    if (item.skipped) continue;
    if (static_cast<std::size_t>(item.storedLength) == length &&
        samePath(item.stored, path, length, anyCase)) {
      return &item;
    }
  }
  return nullptr;
}

// Compares the bytes of `entry` with `item`'s.
bool sameBytes(PackJob& job, const VolumeEntry& entry, const PackItem& item) {
  if (entry.size != item.size) return false;
  EntryCursor cursor;
  startReading(job.volume, entry, &cursor);
  std::uint32_t at = 0;
  for (std::int32_t got; (got = readEntry(job.check, job.volume, &cursor, job.piece)) > 0;) {
    const auto size = static_cast<std::uint32_t>(got);
    if (at + size > item.size ||
        std::memcmp(job.piece, job.content + item.contentAt + at, size) != 0) {
      return false;
    }
    at += size;
  }
  return !cursor.damaged && at == item.size;
}

}  // namespace

bool readBack(PackJob& job, FileSystem system, bool utf8Names) {
  // Composed in memory and read there by the same reader: no file to write.
  Filled filled{job.composed, 0, sizeof job.composed};
  if (!store::composeImage(job.disk, store::ByteSink{fill, &filled})) return false;
  if (!job.check.adoptBytes(job.composed, filled.used) || !job.check.selectImage(0) ||
      !mountVolume(job.check, system, false, &job.volume)) {
    job.check.open(nullptr);
    return false;
  }
  for (int k = 0; k < job.itemCount; ++k) job.items[k].seen = false;
  // The path of the folder each depth is in, and where it ends.
  char path[kMaxStoredNameSize + kMaxLongNameSize + 2];
  std::size_t ends[kMaxFolderDepth + 2] = {0};
  bool sound = true;
  for (VolumeEntry entry; sound;) {
    const WalkStep step = nextEntry(job.check, job.volume, &entry);
    if (step == WalkStep::end) break;
    if (step == WalkStep::damagedFolder || entry.damaged || entry.depth > kMaxFolderDepth) {
      sound = false;
      break;
    }
    char decoded[kMaxLongNameSize];
    const char* name = entry.name;
    if (utf8Names) {
      if (entry.longName[0] != '\0') {
        name = entry.longName;
      } else {
        decodeShiftJis(entry.name, decoded, sizeof decoded);
        name = decoded;
      }
    }
    std::size_t length = ends[entry.depth];
    const std::size_t nameLength = std::strlen(name);
    if (length + nameLength + 2 > sizeof path) continue;
    if (entry.depth > 0) path[length++] = '/';
    std::memcpy(path + length, name, nameLength);
    length += nameLength;
    PackItem* item = itemAt(job, path, length, utf8Names);
    if (entry.folder) {
      ends[entry.depth + 1] = length;
      if (item != nullptr && !job.options.remove) item->seen = true;
      if (entry.walkable && !enterFolder(job.check, job.volume, entry)) sound = false;
      continue;
    }
    if (item == nullptr) continue;
    if (job.options.remove || !sameBytes(job, entry, *item)) {
      sound = false;  // a name removed is there, or a file written lacks its bytes
      break;
    }
    item->seen = true;
  }
  job.check.open(nullptr);
  if (!sound) return false;
  for (int k = 0; k < job.itemCount && !job.options.remove; ++k) {
    const PackItem& item = job.items[k];
    if (item.seen || item.skipped) continue;
    if (itemAt(job, item.stored, static_cast<std::size_t>(item.storedLength), utf8Names) == &item)
      return false;
  }
  return true;
}
