#include "volume_check.h"

#include <algorithm>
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

// Compares the bytes of `entry` with `item`'s stored form: exactly, or where
// the reader gives whole sectors, followed by the zeros the writer fills the
// rest of its last sector with (a file of no bytes holds one such sector).
bool sameBytes(PackJob& job, const VolumeEntry& entry, const PackItem& item,
               const WriterRow& writer) {
  writing::StoredFile stored = writing::storedAsIs(job.content + item.contentAt, item.size);
  if (writer.storedForm != nullptr &&
      writer.storedForm(newFileOf(job, item), &stored) != writing::Status::done) {
    return false;
  }
  std::uint64_t size = writing::storedSize(stored);
  if (const std::uint32_t unit = writer.readBackUnit; unit != 0) {
    size = size == 0 ? unit : (size + unit - 1) / unit * unit;  // a file holds a sector at least
  }
  if (entry.size != size) return false;
  EntryCursor cursor;
  startReading(job.volume, entry, &cursor);
  // A file stored as it is compares with its bytes in place; any other is
  // made a part at a time.
  const bool asIs = stored.headLength == 0 && !stored.lineEnds && stored.tailLength == 0;
  writing::StoredCursor at{};
  std::uint64_t read = 0;
  for (std::int32_t got; (got = readEntry(job.check, job.volume, &cursor, job.piece)) > 0;) {
    const auto count = static_cast<std::uint32_t>(got);
    if (read + count > size) return false;
    for (std::uint32_t done = 0; done < count;) {
      std::uint8_t wanted[512];
      const std::uint8_t* expected = wanted;
      std::uint32_t part = count - done < sizeof wanted ? count - done : sizeof wanted;
      if (asIs && read + done < stored.bodySize) {
        expected = stored.body + read + done;
        part = std::min(count - done, static_cast<std::uint32_t>(stored.bodySize - read - done));
      } else {
        if (asIs) at.bodyAt = stored.bodySize;  // past an as-is body: its zeros
        writing::copyStored(stored, &at, wanted, part);
      }
      if (std::memcmp(job.piece + done, expected, part) != 0) return false;
      done += part;
    }
    read += count;
  }
  return !cursor.damaged && read == size;
}

}  // namespace

writing::NewFile newFileOf(const PackJob& job, const PackItem& item) {
  const PackOptions& o = job.options;
  writing::FileKind kind = writing::FileKind::binary;
  if (o.text || (o.kind != nullptr && std::strcmp(o.kind, "bas") == 0)) {
    kind = writing::FileKind::program;
  } else if (o.kind != nullptr && std::strcmp(o.kind, "asc") == 0) {
    kind = writing::FileKind::ascii;
  }
  return {reinterpret_cast<const std::uint8_t*>(item.stored),
          item.storedLength,
          job.content + item.contentAt,
          item.size,
          kind,
          o.hasLoad,
          o.load,
          o.hasExec,
          o.exec,
          item.modified};
}

bool readBack(PackJob& job, FileSystem system, const WriterRow& writer) {
  const bool utf8Names = writer.utf8Names;
  // Read by the same reader from the store in place: nothing composed, no file.
  if (!job.check.adoptStore(job.disk) || !job.check.selectImage(0) ||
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
      if (item != nullptr && job.options.remove) {
        sound = false;  // a folder removed is there
        break;
      }
      ends[entry.depth + 1] = length;
      if (item != nullptr) item->seen = true;
      if (entry.walkable && !enterFolder(job.check, job.volume, entry)) sound = false;
      continue;
    }
    if (item == nullptr) continue;
    if (job.options.remove || !sameBytes(job, entry, *item, writer)) {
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
