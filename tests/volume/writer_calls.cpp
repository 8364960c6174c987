/*
 * Carries the tests' calls to a writer's functions through its registry row. Each call looks up
 * the row of the file system, turns strings and vectors into the pointers and lengths the writer
 * takes, and turns the writer's status back into the fixture's own enum. Nothing is kept between
 * calls; the disk's state is in the sector store the caller passes.
 */
#include "writer_calls.h"

#include <cstdlib>

#include "writer_registry.h"

namespace fixture {

namespace {

static_assert(static_cast<int>(Written::notAllowed) ==
                  static_cast<int>(writing::Status::notAllowed),
              "Written mirrors writing::Status");
// addFile casts Kind by number. ascii is the last of the three, so a value put in ahead of it in
// just one of the enums stops the build here.
static_assert(static_cast<int>(Kind::ascii) == static_cast<int>(writing::FileKind::ascii),
              "Kind mirrors writing::FileKind");

// The writer's row in the registry, as d88pack takes it; a test names only
// systems this build writes.
const WriterRow& rowOf(FileSystem system) {
  // A system without a writer ends the whole test program, so callers can use the reference
  // unchecked.
  const WriterRow* row = writerOf(system);
  if (row == nullptr) std::abort();
  return *row;
}

WriteOutcome outcomeOf(const writing::Outcome& o) {
  return {static_cast<Written>(o.status), o.needed, o.free};
}

}  // namespace

std::vector<MediaShape> mediaOf(FileSystem system) {
  const WriterRow& row = rowOf(system);
  std::vector<MediaShape> media;
  for (int k = 0; k < row.mediaCount; ++k) {
    const writing::Media& m = row.medias[k];
    media.push_back({m.name, m.cylinders, m.heads, m.sectors, m.sectorBytes, m.mediaType});
  }
  return media;
}

bool formatDisk(FileSystem system, store::SectorStore* sectors, const MediaShape& media) {
  // The name is borrowed from `media`, which outlives the call.
  const writing::Media m{media.name.c_str(), media.cylinders,   media.heads,
                         media.sectors,      media.sectorBytes, media.mediaType};
  return rowOf(system).format(sectors, m, nullptr);
}

WriteOutcome addFile(FileSystem system, store::SectorStore* sectors, const FileToWrite& file,
                     bool replace) {
  writing::NewFile f{};
  // Name and contents are borrowed from `file`, so they hold for this call. The name goes with its
  // length and needs no terminator.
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
  return outcomeOf(rowOf(system).add(sectors, f, replace));
}

WriteOutcome deleteFile(FileSystem system, store::SectorStore* sectors, const std::string& name) {
  return outcomeOf(rowOf(system).remove(sectors, reinterpret_cast<const std::uint8_t*>(name.data()),
                                        static_cast<int>(name.size())));
}

Written encodeName(FileSystem system, const char* utf8, std::string* out) {
  std::uint8_t bytes[kMaxStoredNameSize];
  int length = 0;
  const writing::Status status = rowOf(system).encodeName(utf8, bytes, &length);
  // `out` changes only when the status is done; on a refusal the caller's string stays as it was.
  // The length comes from the writer, as the buffer is not treated as a terminated string.
  if (status == writing::Status::done)
    out->assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return static_cast<Written>(status);
}

}  // namespace fixture
