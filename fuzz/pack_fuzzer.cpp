// Fuzzes the FAT writer: the input is a sequence of adds, replaces and
// deletes on a blank disk of a media it chooses, with names from a table
// of short, long, mixed-case and code page 932 ones. Each outcome must be
// what a model of the files expects (exists, not found; no room leaves the
// model as it was, the store put back), and at the end the disk, read
// through d88unpack's reader, must hold exactly the model's files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "d88_image.h"
#include "fat_write.h"
#include "sector_store.h"
#include "shift_jis.h"
#include "volume.h"

namespace {

const char* const kNames[] = {
    "A.TXT", "a.txt",          "Long Name Number One.bin", "long name number one.BIN",
    "DIR/B", "DIR/Mixed.Case", "DIR/SUB/deep file.dat",    "\xE6\x97\xA5\xE6\x9C\xAC.txt",
    "x+y.z", "DIR/.hidden",    "ABCDEFGHIJ.KLMN",          "DIR/SUB/c",
};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

std::string keyOf(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return key;
}

bool toVector(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), bytes, bytes + size);
  return true;
}

// The files of the disk in `store` as the reader finds them, by key.
bool readDisk(const store::SectorStore& disk,
              std::map<std::string, std::vector<std::uint8_t>>* files) {
  std::vector<std::uint8_t> image;
  if (!store::composeImage(disk, store::ByteSink{toVector, &image})) return false;
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return false;
  if (std::fwrite(image.data(), 1, image.size(), file) != image.size() || std::fflush(file) != 0) {
    std::fclose(file);
    return false;
  }
  std::rewind(file);
  static D88Image reader;
  static Volume volume;
  static std::uint8_t piece[kPieceSize];
  if (!reader.adopt(file) || !reader.selectImage(0) ||
      !mountVolume(reader, FileSystem::fat, false, &volume)) {
    return false;
  }
  std::string paths[kMaxFolderDepth + 2];
  for (VolumeEntry entry;;) {
    const WalkStep step = nextEntry(reader, volume, &entry);
    if (step == WalkStep::end) break;
    if (step != WalkStep::entry || entry.damaged) return false;
    char decoded[kMaxLongNameSize];
    if (entry.longName[0] == '\0') decodeShiftJis(entry.name, decoded, sizeof decoded);
    const std::string name = entry.longName[0] != '\0' ? entry.longName : decoded;
    const std::string full = entry.depth == 0 ? name : paths[entry.depth] + "/" + name;
    if (entry.folder) {
      paths[entry.depth + 1] = full;
      if (!enterFolder(reader, volume, entry)) return false;
      continue;
    }
    EntryCursor cursor;
    startReading(volume, entry, &cursor);
    std::vector<std::uint8_t> bytes;
    for (std::int32_t got; (got = readEntry(reader, volume, &cursor, piece)) > 0;) {
      bytes.insert(bytes.end(), piece, piece + got);
    }
    if (cursor.damaged) return false;
    (*files)[keyOf(full)] = bytes;
  }
  reader.open(nullptr);
  return true;
}

// Copies the part of `from` in use into `to`.
void keep(const store::SectorStore& from, store::SectorStore* to) {
  std::memcpy(to, &from, offsetof(store::SectorStore, records));
  std::memcpy(to->records, from.records,
              static_cast<std::size_t>(from.recordCount) * sizeof(store::StoredRecord));
  std::memcpy(to->data, from.data, from.dataUsed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<store::SectorStore> disk(new store::SectorStore);
  static std::unique_ptr<store::SectorStore> before(new store::SectorStore);
  if (size < 1) return 0;
  const writing::Media& media = kFatMedias[data[0] % kFatMediaCount];
  store::clearStore(disk.get(), "", media.mediaType, false);
  if (!formatFat(disk.get(), media, nullptr)) std::abort();
  // An odd first byte puts the files' bytes in the store's lent room, as
  // d88pack reads them, while they fit: their whole sectors are then kept
  // in place, and no later change may write over them.
  constexpr std::uint32_t kLent = 1u << 20;
  std::uint8_t* const lent = data[0] % 2 == 1 ? store::lendRoom(disk.get(), kLent) : nullptr;
  std::uint32_t lentUsed = 0;
  std::map<std::string, std::vector<std::uint8_t>> model;
  std::map<std::string, bool> folders;  // made by the paths of the files added
  // At most 64 steps: each keeps a copy of the store to put back.
  for (std::size_t at = 1; at + 4 <= size && at < 1 + 4 * 64; at += 4) {
    const int op = data[at] % 4;
    const std::string name = kNames[data[at + 1] % kNameCount];
    const std::size_t length = (static_cast<std::size_t>(data[at + 2]) << 8 | data[at + 3]) * 7;
    std::uint8_t stored[kMaxFatPathSize];
    int storedLength = 0;
    if (encodeFatName(name.c_str(), stored, &storedLength) != writing::Status::done) std::abort();
    const std::string key = keyOf(name);
    // A folder of that name, or a file in the way of the path, makes the outcome the model's
    // business only where the model can tell it: those names are passed over.
    bool blocked = folders.count(key) > 0;
    for (std::size_t slash = key.find('/'); slash != std::string::npos;
         slash = key.find('/', slash + 1)) {
      blocked = blocked || model.count(key.substr(0, slash)) > 0;
    }
    if (blocked) continue;
    keep(*disk, before.get());
    if (op == 3) {
      const writing::Outcome removed = deleteFat(disk.get(), stored, storedLength);
      const writing::Status expected =
          model.count(key) ? writing::Status::done : writing::Status::notFound;
      if (removed.status != expected) std::abort();
      model.erase(key);
      continue;
    }
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t k = 0; k < length; ++k) bytes[k] = static_cast<std::uint8_t>(k * 131 + op);
    const std::uint8_t* given = bytes.data();
    if (lent != nullptr && length > 0 && length <= kLent - lentUsed) {
      std::memcpy(lent + lentUsed, bytes.data(), length);
      given = lent + lentUsed;
      lentUsed += static_cast<std::uint32_t>(length);
    }
    const bool replace = op != 1;
    const writing::NewFile file{stored,
                                storedLength,
                                given,
                                static_cast<std::uint32_t>(length),
                                writing::FileKind::binary,
                                false,
                                0,
                                false,
                                0,
                                1600000000};
    const writing::Outcome added = addFat(disk.get(), file, replace);
    if (added.status == writing::Status::noRoom) {
      keep(*before, disk.get());  // the run drops the store
      continue;
    }
    if (!replace && model.count(key)) {
      if (added.status != writing::Status::exists) std::abort();
      continue;
    }
    if (added.status != writing::Status::done) std::abort();
    model[key] = bytes;
    for (std::size_t slash = key.find('/'); slash != std::string::npos;
         slash = key.find('/', slash + 1)) {
      folders[key.substr(0, slash)] = true;
    }
  }
  std::map<std::string, std::vector<std::uint8_t>> found;
  if (!readDisk(*disk, &found) || found != model) std::abort();
  return 0;
}
