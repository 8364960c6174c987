#include "writer_calls.h"

#include "fbasic_write.h"
#include "flat_write.h"
#include "hubasic_write.h"
#include "jis_name.h"
#include "n88basic_write.h"

namespace fixture {

namespace {

static_assert(static_cast<int>(Written::notAllowed) ==
                  static_cast<int>(writing::Status::notAllowed),
              "Written mirrors writing::Status");
static_assert(static_cast<int>(Kind::ascii) == static_cast<int>(writing::FileKind::ascii),
              "Kind mirrors writing::FileKind");

struct Calls {
  const writing::Media* media;
  int count;
  bool (*format)(store::SectorStore*, const writing::Media&, const char*);
  writing::Outcome (*add)(store::SectorStore*, const writing::NewFile&, bool);
  writing::Outcome (*remove)(store::SectorStore*, const std::uint8_t*, int);
  writing::Status (*encode)(const char*, std::uint8_t*, int*);
};

Calls callsOf(FileSystem system) {
  switch (system) {
    case FileSystem::n88basic:
      return {kN88BasicMedia, kN88BasicMediaCount, formatN88Basic,
              addN88Basic,    deleteN88Basic,      encodeN88BasicName};
    case FileSystem::hubasic:
      return {kHuBasicMedia, kHuBasicMediaCount, formatHuBasic,
              addHuBasic,    deleteHuBasic,      encodeHuBasicName};
    case FileSystem::fbasic:
      return {kFBasicMedia, kFBasicMediaCount, formatFBasic,
              addFBasic,    deleteFBasic,      encodeFBasicName};
    default:
      return {kFlatMedia, kFlatMediaCount, formatFlat, addFlat, deleteFlat, encodeFlatName};
  }
}

WriteOutcome outcomeOf(const writing::Outcome& o) {
  return {static_cast<Written>(o.status), o.needed, o.free};
}

}  // namespace

std::vector<MediaShape> mediaOf(FileSystem system) {
  const Calls calls = callsOf(system);
  std::vector<MediaShape> media;
  for (int k = 0; k < calls.count; ++k) {
    const writing::Media& m = calls.media[k];
    media.push_back({m.name, m.cylinders, m.heads, m.sectors, m.sectorBytes, m.mediaType});
  }
  return media;
}

bool formatDisk(FileSystem system, store::SectorStore* sectors, const MediaShape& media) {
  const writing::Media m{media.name.c_str(), media.cylinders,   media.heads,
                         media.sectors,      media.sectorBytes, media.mediaType};
  return callsOf(system).format(sectors, m, nullptr);
}

WriteOutcome addFile(FileSystem system, store::SectorStore* sectors, const FileToWrite& file,
                     bool replace) {
  writing::NewFile f{};
  f.name = reinterpret_cast<const std::uint8_t*>(file.name.data());
  f.nameLength = static_cast<std::int32_t>(file.name.size());
  f.bytes = file.bytes.data();
  f.size = static_cast<std::uint32_t>(file.bytes.size());
  f.kind = static_cast<writing::FileKind>(file.kind);
  f.hasLoad = file.hasLoad;
  f.load = file.load;
  f.hasExec = file.hasExec;
  f.exec = file.exec;
  f.modified = -1;
  return outcomeOf(callsOf(system).add(sectors, f, replace));
}

WriteOutcome deleteFile(FileSystem system, store::SectorStore* sectors, const std::string& name) {
  return outcomeOf(callsOf(system).remove(
      sectors, reinterpret_cast<const std::uint8_t*>(name.data()), static_cast<int>(name.size())));
}

Written encodeName(FileSystem system, const char* utf8, std::string* out) {
  std::uint8_t bytes[kMaxJisNameBytes];
  int length = 0;
  const writing::Status status = callsOf(system).encode(utf8, bytes, &length);
  if (status == writing::Status::done)
    out->assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return static_cast<Written>(status);
}

}  // namespace fixture
