// Fuzzes the writers of the Disk BASICs and the flat layout: the input picks
// a layout and media and a run of adds, replacements and deletions of files
// of its sizes. After them the disk, composed and read back through the
// reader, must hold exactly the files of a plain model, each with its bytes;
// a change refused must leave every byte of the disk as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "d88_image.h"
#include "fbasic_write.h"
#include "flat_write.h"
#include "hubasic_write.h"
#include "n88basic_write.h"
#include "volume.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "writer fuzzer: %s\n", what);
    std::abort();
  }
}

struct Writer {
  FileSystem system;
  const writing::Media* media;
  int mediaCount;
  bool (*format)(store::SectorStore*, const writing::Media&, const char*);
  writing::Outcome (*add)(store::SectorStore*, const writing::NewFile&, bool);
  writing::Outcome (*remove)(store::SectorStore*, const std::uint8_t*, int);
  bool wholeSectors;  // files read back as whole sectors, zeros past their bytes
};

const Writer kWriters[] = {
    {FileSystem::n88basic, kN88BasicMedia, kN88BasicMediaCount, formatN88Basic, addN88Basic,
     deleteN88Basic, true},
    {FileSystem::hubasic, kHuBasicMedia, kHuBasicMediaCount, formatHuBasic, addHuBasic,
     deleteHuBasic, false},
    {FileSystem::fbasic, kFBasicMedia, kFBasicMediaCount, formatFBasic, addFBasic, deleteFBasic,
     true},
    {FileSystem::flat, kFlatMedia, kFlatMediaCount, formatFlat, addFlat, deleteFlat, false},
};

using Bytes = std::vector<std::uint8_t>;
using Model = std::map<std::string, Bytes>;

bool appendTo(void* context, const std::uint8_t* bytes, std::size_t size) {
  static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
  return true;
}

Bytes composed(const store::SectorStore& sectors) {
  Bytes image;
  check(store::composeImage(sectors, store::ByteSink{appendTo, &image}), "compose");
  return image;
}

// Every file of the disk `image` holds, as the reader gives them.
Model readBack(const Bytes& image, FileSystem system) {
  std::FILE* file = std::tmpfile();
  check(file != nullptr && std::fwrite(image.data(), 1, image.size(), file) == image.size() &&
            std::fflush(file) == 0,
        "temporary file");
  std::rewind(file);
  static D88Image reader;
  static Volume volume;
  static std::uint8_t piece[kPieceSize];
  check(reader.adopt(file) && reader.selectImage(0), "open");
  check(mountVolume(reader, system, false, &volume), "mount");
  Model files;
  for (VolumeEntry entry{}; nextEntry(reader, volume, &entry) == WalkStep::entry;) {
    check(!entry.damaged, "an entry damaged");
    Bytes& bytes = files[entry.name];
    check(bytes.empty(), "a name twice");
    EntryCursor cursor{};
    startReading(volume, entry, &cursor);
    for (std::int32_t got; (got = readEntry(reader, volume, &cursor, piece)) > 0;)
      bytes.insert(bytes.end(), piece, piece + got);
    check(!cursor.damaged, "a file damaged");
  }
  reader.open(nullptr);
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static auto sectors = std::make_unique<store::SectorStore>();
  const Writer& w = kWriters[data[0] % 4];
  const writing::Media& media = w.media[data[1] % w.mediaCount];
  store::clearStore(sectors.get(), "FUZZ", 0, false);
  check(w.format(sectors.get(), media, nullptr), "format");
  Model model;
  // Each change: its kind and name, and its size (16 bits, as the entries of
  // Hu-BASIC and the flat layout keep it).
  for (std::size_t at = 2; at + 3 <= size && at < 2 + 3 * 48; at += 3) {
    const int op = data[at] % 3;          // add, replace, delete
    const int which = data[at] / 3 % 24;  // 24 names, some with an extension
    const std::string name =
        std::string(1, static_cast<char>('A' + which)) + (which % 3 == 1 ? ".X" : "");
    const std::uint32_t length = data[at + 1] << 8 | data[at + 2];
    const Bytes before = composed(*sectors);
    writing::Outcome outcome{};
    const bool known = model.count(name) != 0;
    Bytes bytes(length);
    for (std::uint32_t k = 0; k < length; ++k) bytes[k] = static_cast<std::uint8_t>(k * 7 + at);
    if (op == 2) {
      outcome = w.remove(sectors.get(), reinterpret_cast<const std::uint8_t*>(name.data()),
                         static_cast<int>(name.size()));
      check((outcome.status == writing::Status::done) == known, "delete");
      if (known) model.erase(name);
    } else {
      writing::NewFile file{};
      file.name = reinterpret_cast<const std::uint8_t*>(name.data());
      file.nameLength = static_cast<std::int32_t>(name.size());
      file.bytes = bytes.data();
      file.size = length;
      file.kind = writing::FileKind::binary;
      file.modified = -1;
      outcome = w.add(sectors.get(), file, op == 1);
      if (known && op == 0) {
        check(outcome.status == writing::Status::exists, "exists");
      } else if (outcome.status == writing::Status::done) {
        if (w.wholeSectors) bytes.resize(length == 0 ? 256 : (length + 255) / 256 * 256, 0);
        model[name] = bytes;
      } else {
        check(outcome.status == writing::Status::noRoom, "a refusal other than no room");
        check(outcome.needed > outcome.free || outcome.free == 0 || w.system == FileSystem::flat ||
                  w.system == FileSystem::hubasic,
              "no room with room enough");
      }
    }
    if (outcome.status != writing::Status::done)
      check(composed(*sectors) == before, "a refused change changed the disk");
  }
  check(readBack(composed(*sectors), w.system) == model, "the disk differs from the model");
  return 0;
}
