#include "archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// The archive's file, as the library reads it: in blocks, positioned where
// it asks (7z and ZIP read their directories at the end).
struct Source {
  std::FILE* file;
  unsigned char block[kBlock];
};

la_ssize_t readBlock(struct archive* a, void* data, const void** buffer) {
  Source* source = static_cast<Source*>(data);
  const std::size_t got = std::fread(source->block, 1, kBlock, source->file);
  if (got == 0 && std::ferror(source->file)) {
    archive_set_error(a, errno, "read error");
    return -1;
  }
  *buffer = source->block;
  return static_cast<la_ssize_t>(got);
}

la_int64_t seekTo(struct archive*, void* data, la_int64_t offset, int whence) {
  Source* source = static_cast<Source*>(data);
  if (std::fseek(source->file, static_cast<long>(offset), whence) != 0) return ARCHIVE_FATAL;
  return static_cast<la_int64_t>(std::ftell(source->file));
}

la_int64_t skipBy(struct archive*, void* data, la_int64_t request) {
  Source* source = static_cast<Source*>(data);
  if (std::fseek(source->file, static_cast<long>(request), SEEK_CUR) != 0) return 0;
  return request;
}

struct archive* libraryOf(const ArchiveReader& reader) {
  return static_cast<struct archive*>(reader.library);
}

}  // namespace

bool archivesAreRead() { return true; }

namespace {

// Opens the library's reader on `source` from the file's start: every
// compression, and either the archive formats or, for `single`, the one
// format of a compressed file's bytes as they are. Null when it cannot.
struct archive* openLibrary(Source* source, bool single) {
  if (std::fseek(source->file, 0, SEEK_SET) != 0) return nullptr;
  struct archive* a = archive_read_new();
  if (a == nullptr) return nullptr;
  archive_read_support_filter_all(a);
  if (single) {
    archive_read_support_format_raw(a);
  } else {
    archive_read_support_format_all(a);
  }
  archive_read_set_callback_data(a, source);
  archive_read_set_read_callback(a, readBlock);
  archive_read_set_seek_callback(a, seekTo);
  archive_read_set_skip_callback(a, skipBy);
  archive_read_open1(a);  // a failure shows at the first header, with its reason
  return a;
}

// True when the file is compressed and what it holds is no tar archive: a
// single compressed image, whose bytes must never be taken for an archive
// (tar would take an image that begins with a zero block for an empty one).
bool holdsSingleFile(Source* source) {
  struct archive* a = openLibrary(source, true);
  if (a == nullptr) return false;
  bool single = false;
  struct archive_entry* entry = nullptr;
  if (archive_read_next_header(a, &entry) >= ARCHIVE_WARN && archive_filter_count(a) > 1) {
    unsigned char head[512] = {};
    std::size_t got = 0;
    for (la_ssize_t more = 1; got < sizeof head && more > 0;
         got += static_cast<std::size_t>(more)) {
      more = archive_read_data(a, head + got, sizeof head - got);
      if (more < 0) break;
    }
    single = std::memcmp(head + 257, "ustar", 5) != 0;
  }
  archive_read_free(a);
  return single;
}

}  // namespace

bool openArchive(ArchiveReader* reader, std::FILE* file) {
  *reader = ArchiveReader{nullptr, nullptr, file, false};
  if (file == nullptr) return false;
  Source* source = new Source;
  source->file = file;
  reader->source = source;
  reader->single = holdsSingleFile(source);
  reader->library = openLibrary(source, reader->single);
  return reader->library != nullptr;
}

ArchiveStep nextMember(ArchiveReader* reader, ArchiveMember* member) {
  struct archive* a = libraryOf(*reader);
  if (a == nullptr) return ArchiveStep::damaged;
  struct archive_entry* entry = nullptr;
  const int status = archive_read_next_header(a, &entry);
  if (status == ARCHIVE_EOF) return ArchiveStep::end;
  if (status < ARCHIVE_WARN || entry == nullptr) return ArchiveStep::damaged;
  const char* name = archive_entry_pathname(entry);
  *member = ArchiveMember{name != nullptr ? name : "", MemberKind::file,
                          archive_entry_size_is_set(entry) != 0, 0};
  if (member->sizeKnown) {
    const la_int64_t size = archive_entry_size(entry);
    member->size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
  }
  const mode_t type = archive_entry_filetype(entry);
  if (archive_entry_symlink(entry) != nullptr || archive_entry_hardlink(entry) != nullptr ||
      type == AE_IFLNK) {
    member->kind = MemberKind::link;
  } else if (type == AE_IFDIR) {
    member->kind = MemberKind::folder;
  } else if (type != AE_IFREG && !reader->single) {
    member->kind = MemberKind::other;
  } else if (archive_entry_is_encrypted(entry) != 0) {
    member->kind = MemberKind::encrypted;
  }
  return ArchiveStep::member;
}

long readMemberData(void* reader, void* buffer, std::size_t size) {
  struct archive* a = libraryOf(*static_cast<ArchiveReader*>(reader));
  const la_ssize_t got = archive_read_data(a, buffer, size);
  if (got < 0) {
    errno = 0;
    return -1;
  }
  return static_cast<long>(got);
}

const char* archiveError(const ArchiveReader& reader) {
  const char* text = reader.library != nullptr ? archive_error_string(libraryOf(reader)) : nullptr;
  return text != nullptr ? text : "";
}

void closeArchive(ArchiveReader* reader) {
  if (reader->library != nullptr) archive_read_free(libraryOf(*reader));
  delete static_cast<Source*>(reader->source);
  if (reader->file != nullptr) std::fclose(reader->file);
  *reader = ArchiveReader{nullptr, nullptr, nullptr, false};
}
