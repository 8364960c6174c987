/*
 * Reads disks back for the tests and compares sector stores. An image is opened through a
 * ReaderFile and its first disk selected; from there it is either loaded into a store or mounted
 * as a volume and walked, each file read in pieces into a ReadFile. The store helpers look at
 * records directly, without mounting anything.
 */
#include "written_disk.h"

#include <gtest/gtest.h>

#include <cstring>

#include "reader_file.h"

namespace fixture {

namespace {

Bytes recordBytes(const store::SectorStore& s, const store::StoredRecord& r) {
  // A fill record is expanded to its full length, so it compares equal to a record that stores the
  // same bytes one by one.
  if (r.fill) return Bytes(r.length, r.fillByte);
  return Bytes(s.data + r.data, s.data + r.data + r.length);
}

}  // namespace

bool loadImage(store::SectorStore* sectors, const Bytes& image) {
  ReaderFile file(image);
  return file.opened && file.reader.selectImage(0) && store::loadStore(sectors, file.reader);
}

const ReadFile* ReadVolume::find(const std::string& name) const {
  for (const ReadFile& file : files) {
    // The first match wins. The pointer is into `files` and is lost when the ReadVolume is
    // assigned again or destroyed.
    if (file.name == name) return &file;
  }
  return nullptr;
}

ReadVolume readVolume(const Bytes& image, FileSystem system) {
  ReadVolume read;
  ReaderFile file(image);
  if (!file.opened || !file.reader.selectImage(0)) return read;
  auto volume = std::make_unique<Volume>();
  if (system == FileSystem::automatic) {
    for (int place = 1; place <= kFileSystemCount && !read.mounted; ++place) {
      // Set before each try, so when nothing mounts it keeps the last system tried; `mounted` has
      // to be checked first.
      read.system = fileSystemInAutoOrder(place).system;
      read.mounted = mountVolume(file.reader, read.system, true, volume.get());
    }
  } else {
    read.system = system;
    read.mounted = mountVolume(file.reader, system, false, volume.get());
  }
  if (!read.mounted) return read;
  Bytes piece(kPieceSize);
  VolumeEntry entry{};
  // Any step other than an entry ends the walk, and the files gathered so far are returned.
  while (nextEntry(file.reader, *volume, &entry) == WalkStep::entry) {
    ReadFile one;
    one.name = entry.name;
    one.attributes = entry.attributes;
    one.damaged = entry.damaged;
    one.entry = entry;
    // A folder is listed too, with no bytes.
    if (!entry.folder) {
      EntryCursor cursor{};
      startReading(*volume, entry, &cursor);
      for (std::int32_t got; (got = readEntry(file.reader, *volume, &cursor, piece.data())) > 0;)
        one.bytes.insert(one.bytes.end(), piece.begin(), piece.begin() + got);
      // The cursor's flag is read after the loop, since damage may come to light only while the
      // bytes are read.
      one.damaged = one.damaged || cursor.damaged;
    }
    read.files.push_back(std::move(one));
  }
  return read;
}

Bytes storedSector(const store::SectorStore& sectors, int track, store::RecordId id) {
  const store::StoredRecord* record = store::findStored(sectors, track, id);
  return record == nullptr ? Bytes() : recordBytes(sectors, *record);
}

int changedRecords(const store::SectorStore& before, const store::SectorStore& after) {
  if (before.recordCount != after.recordCount) return -1;
  int changed = 0;
  for (std::int32_t k = 0; k < before.recordCount; ++k) {
    const store::StoredRecord& a = before.records[k];
    const store::StoredRecord& b = after.records[k];
    // Records are paired by position, so a different track or ID gives -1, as a different count
    // does. Only differing bytes are counted.
    if (a.track != b.track || std::memcmp(&a.id, &b.id, sizeof a.id) != 0) return -1;
    if (recordBytes(before, a) != recordBytes(after, b)) ++changed;
  }
  return changed;
}

}  // namespace fixture
