#include "image_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88_record.h"
#include "host/host.h"
#include "test_point.h"

namespace {

// Copies the old file into `fd`, the patches' bytes in place of theirs: the
// spans between them copied file to file, each patch written from the store.
bool copyPatched(PackJob& job, int fd, const RecordPatch* patches, std::int32_t count) {
  std::FILE* old = std::fopen(job.options.image, "rb");
  if (old == nullptr) return false;
  const int from = fileno(old);
  std::uint64_t at = 0;
  bool whole = true;
  for (std::int32_t k = 0; whole && k < count; ++k) {
    const store::StoredRecord& record = job.disk.records[patches[k].record];
    whole = copyFileBytes(from, at, patches[k].offset - at, fd, job.copy, sizeof job.copy) &&
            writeAll(fd, job.disk.data + record.data, record.length);
    at = patches[k].offset + record.length;
  }
  std::uintmax_t size = 0;
  whole = whole && fileSize(job.options.image, false, &size) && size >= at &&
          copyFileBytes(from, at, size - at, fd, job.copy, sizeof job.copy);
  std::fclose(old);
  return whole;
}

void splitPath(const char* path, char* folder, std::size_t room, const char** name) {
  const char* last = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || (kBackslashSeparates && *p == '\\')) last = p + 1;
  }
  *name = last;
  const auto length = static_cast<std::size_t>(last - path);
  if (length == 0) {
    folder[0] = '\0';
    return;
  }
  const std::size_t keep = length < room ? length : room - 1;
  std::memcpy(folder, path, keep);
  folder[keep] = '\0';
}

}  // namespace

bool flushGathered(Gathered* g) {
  const bool whole = writePieces(g->fd, g->pieces, g->count);
  g->count = 0;
  g->used = 0;
  return whole;
}

bool gather(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto* g = static_cast<Gathered*>(context);
  // (compared as addresses: `bytes` may be anywhere)
  const auto at = reinterpret_cast<std::uintptr_t>(bytes);
  const auto stable = reinterpret_cast<std::uintptr_t>(g->stable);
  const bool inPlace =
      at >= stable && at - stable <= g->stableSize && g->stableSize - (at - stable) >= size;
  if (!inPlace && size > g->room) {
    return flushGathered(g) && writeAll(g->fd, bytes, size);
  }
  if ((!inPlace && g->room - g->used < size) || g->count == kGatherPieces) {
    if (!flushGathered(g)) return false;
  }
  const std::uint8_t* from = bytes;
  if (!inPlace) {
    std::memcpy(g->buffer + g->used, bytes, size);
    from = g->buffer + g->used;
    g->used += size;
  }
  // A piece that goes on where the last one ends joins it.
  Piece* last = g->count > 0 ? &g->pieces[g->count - 1] : nullptr;
  if (last != nullptr && last->bytes + last->size == from) {
    last->size += size;
  } else {
    g->pieces[g->count++] = Piece{from, size};
  }
  return true;
}

std::int32_t changedRecords(PackJob& job, RecordPatch* patches) {
  D88Image& reader = job.reader;
  const store::SectorStore& disk = job.disk;
  std::int32_t k = 0, count = 0;
  const auto base = static_cast<std::uint64_t>(reader.imageOffset());
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    D88RecordWalk walk;
    if (!reader.startRecordWalk(track, &walk)) continue;
    for (D88Record record; reader.nextRecord(&walk, &record); ++k) {
      if (k >= disk.recordCount) return -1;
      const store::StoredRecord& stored = disk.records[k];
      if (stored.track != track || stored.id.r != record.r || stored.id.c != record.c ||
          stored.length > record.dataLength) {
        return -1;
      }
      if (stored.fill) continue;  // never written: as it was
      const std::int32_t got = reader.readImageBytes(record.dataOffset, job.piece, stored.length);
      if (got != stored.length) return -1;
      if (std::memcmp(job.piece, disk.data + stored.data, stored.length) == 0) continue;
      patches[count++] = RecordPatch{base + record.dataOffset, k};
    }
  }
  if (k != disk.recordCount) return -1;
  std::sort(patches, patches + count,
            [](const RecordPatch& a, const RecordPatch& b) { return a.offset < b.offset; });
  // Records whose bytes the file shares are no disk a change can be written to.
  for (std::int32_t p = 1; p < count; ++p) {
    if (patches[p].offset < patches[p - 1].offset + disk.records[patches[p - 1].record].length)
      return -1;
  }
  return count;
}

bool writeImage(PackJob& job, Container container, const writing::Media& media,
                const RecordPatch* patches, std::int32_t patchCount) {
  const char* image = job.options.image;
  char folderPath[4096];
  const char* name = nullptr;
  splitPath(image, folderPath, sizeof folderPath, &name);
  const FolderHandle folder = openDestination(folderPath, false, false);
  if (folder == kNoFolder) {
    std::fprintf(stderr, translate(*job.messages, "d88pack: %s: cannot be written (%s)\n"), image,
                 std::strerror(errno));
    return false;
  }
  int fd = -1;
  // IMAGE is the file to replace here: neither its identity nor its path guards it.
  const Opened opened =
      openOutput(folder, name, image, false, false, FileIdentity{false, 0, 0}, nullptr, &fd);
  if (opened != Opened::created && opened != Opened::replacing) {
    std::fprintf(stderr, translate(*job.messages, "d88pack: %s: cannot be written (%s)\n"), image,
                 std::strerror(errno));
    closeFolder(folder);
    return false;
  }
  bool whole = false;
  if (patches != nullptr) {
    whole = copyPatched(job, fd, patches, patchCount);
  } else {
    static_assert(sizeof(Gathered) < 64 * 1024, "a gathering fits a stack");
    Gathered gathered;
    gathered.fd = fd;
    gathered.stable = job.disk.data;
    gathered.stableSize = sizeof job.disk.data;
    gathered.buffer = job.copy;
    gathered.used = 0;
    gathered.room = kGatherBytes;
    gathered.count = 0;
    const store::ByteSink sink{gather, &gathered};
    switch (container) {
      case Container::fdi:
        whole = store::composeFdi(job.disk, media.cylinders, media.heads, media.sectors,
                                  media.sectorBytes, sink);
        break;
      case Container::raw:
        whole = store::composeHeaderless(job.disk, sink);
        break;
      default:
        whole = store::composeImage(job.disk, sink);
        break;
    }
    whole = whole && flushGathered(&gathered);
  }
  const int writeError = whole ? 0 : errno;
  testPoint("written", image);
  int error = 0;
  const bool named = endOutputFile(fd, whole, 0, -1, &error);
  closeFolder(folder);
  if (!whole || !named) {
    const int reason = whole ? error : writeError;
    std::fprintf(stderr, translate(*job.messages, "d88pack: %s: cannot be written%s%s%s\n"), image,
                 reason != 0 ? " (" : "", reason != 0 ? std::strerror(reason) : "",
                 reason != 0 ? ")" : "");
    return false;
  }
  return true;
}
