#include "image_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88_record.h"
#include "host/host.h"
#include "test_point.h"

namespace {

// Copies the old file into `fd`, the patches' bytes in place of theirs.
// Patches close together (a disk's changed sectors, with the records'
// headers between them) are one region, from page boundary to page
// boundary: its old bytes are read once, the patches laid over them and
// the region written in one piece. The spans between regions are copied file
// to file, whole pages only.
bool copyPatched(PackJob& job, int fd, const RecordPatch* patches, std::int32_t count) {
  constexpr std::uint64_t kPage = 4096;
  std::FILE* old = std::fopen(job.options.image, "rb");
  if (old == nullptr) return false;
  const int from = fileno(old);
  std::uintmax_t size = 0;
  bool whole = fileSize(job.options.image, false, &size);
  const auto lengthOf = [&job, patches](std::int32_t k) {
    return std::uint64_t{job.disk.records[patches[k].record].length};
  };
  std::uint64_t at = 0;
  for (std::int32_t k = 0; whole && k < count;) {
    const std::uint64_t start = std::max(at, patches[k].offset / kPage * kPage);
    std::uint64_t end = start;
    std::int32_t last = k;
    // The region grows by the next patch while that starts within a page of
    // its end and the copy room holds it.
    for (; last < count; ++last) {
      const std::uint64_t patchEnd = patches[last].offset + lengthOf(last);
      const std::uint64_t grown =
          std::min<std::uint64_t>(size, (patchEnd + kPage - 1) / kPage * kPage);
      if (last > k && (patches[last].offset > end + kPage || grown - start > sizeof job.copy)) {
        // The region stops short of the patch it leaves to the next one.
        end = std::min(end, patches[last].offset);
        break;
      }
      if (patchEnd > size || grown - start > sizeof job.copy) {
        whole = false;
        break;
      }
      end = grown;
    }
    if (!whole) break;
    const auto regionSize = static_cast<std::size_t>(end - start);
    whole = copyFileBytes(from, at, start - at, fd, job.copy, sizeof job.copy) &&
            readFileBytes(from, start, job.copy, regionSize);
    for (std::int32_t p = k; whole && p < last; ++p) {
      const store::StoredRecord& record = job.disk.records[patches[p].record];
      std::memcpy(job.copy + (patches[p].offset - start), job.disk.data + record.data,
                  record.length);
    }
    whole = whole && writeAll(fd, job.copy, regionSize);
    at = end;
    k = last;
  }
  whole = whole && size >= at && copyFileBytes(from, at, size - at, fd, job.copy, sizeof job.copy);
  std::fclose(old);
  return whole;
}

// False (errno ENAMETOOLONG) when the folder part does not fit `room`: a cut
// folder would put the image somewhere else.
bool splitPath(const char* path, char* folder, std::size_t room, const char** name) {
  const char* last = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || (kBackslashSeparates && *p == '\\')) last = p + 1;
  }
  *name = last;
  const auto length = static_cast<std::size_t>(last - path);
  if (length >= room) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(folder, path, length);
  folder[length] = '\0';
  return true;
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
  const bool inPlace = store::placeInData(*g->store, 0, bytes, size) >= 0;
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

std::int32_t changedRecords(PackJob& job, D88Image& reader, RecordPatch* patches) {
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
      if (patches != nullptr) patches[count] = RecordPatch{base + record.dataOffset, k};
      ++count;
    }
  }
  if (k != disk.recordCount) return -1;
  if (patches == nullptr) return count;
  std::sort(patches, patches + count,
            [](const RecordPatch& a, const RecordPatch& b) { return a.offset < b.offset; });
  // Records whose bytes the file shares are no disk a change can be written to.
  for (std::int32_t p = 1; p < count; ++p) {
    if (patches[p].offset < patches[p - 1].offset + disk.records[patches[p - 1].record].length)
      return -1;
  }
  return count;
}

namespace {

// Reads the new file `fd` back through the reader, as the old one was read:
// every record of the changed disk holds the store's bytes, so no patch went
// astray in the copy.
bool writtenAsStored(PackJob& job, int fd) {
  std::FILE* stream = readBackOutput(fd);
  if (stream == nullptr) return false;
  D88Image& check = job.check;
  check.setContainer(job.options.container);
  const bool same = check.adopt(stream) && check.selectImage(job.options.disk - 1) &&
                    changedRecords(job, check, nullptr) == 0;
  check.open(nullptr);
  check.setContainer(Container::none);
  return same;
}

}  // namespace

bool writeImage(PackJob& job, Container container, const writing::Media& media,
                const RecordPatch* patches, std::int32_t patchCount) {
  const char* image = job.options.image;
  char folderPath[4096];
  const char* name = nullptr;
  const FolderHandle folder = splitPath(image, folderPath, sizeof folderPath, &name)
                                  ? openDestination(folderPath, false, false)
                                  : kNoFolder;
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
  bool readBack = true;
  if (patches != nullptr) {
    whole = copyPatched(job, fd, patches, patchCount);
    readBack = !whole || writtenAsStored(job, fd);
    whole = whole && readBack;
  } else {
    static_assert(sizeof(Gathered) < 64 * 1024, "a gathering fits a stack");
    Gathered gathered;
    gathered.fd = fd;
    gathered.store = &job.disk;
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
  if (!readBack) {
    std::fprintf(
        stderr,
        translate(*job.messages, "d88pack: %s: disk %d did not read back whole; not written\n"),
        image, job.options.disk);
    return false;
  }
  if (!whole || !named) {
    const int reason = whole ? error : writeError;
    std::fprintf(stderr, translate(*job.messages, "d88pack: %s: cannot be written%s%s%s\n"), image,
                 reason != 0 ? " (" : "", reason != 0 ? std::strerror(reason) : "",
                 reason != 0 ? ")" : "");
    return false;
  }
  return true;
}
