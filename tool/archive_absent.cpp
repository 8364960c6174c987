// A build without the archive library: archives are named, never read.
#include "archive_reader.h"

bool archivesAreRead() { return false; }

bool openArchive(ArchiveReader* reader, std::FILE* file) {
  // Closed at once; the null `file` stored next keeps a later closeArchive from closing it twice.
  if (file != nullptr) std::fclose(file);
  *reader = ArchiveReader{nullptr, nullptr, nullptr, false};
  return false;
}

// Leaves the member unwritten; `damaged`, not `end`, keeps this distinct from an empty archive.
ArchiveStep nextMember(ArchiveReader*, ArchiveMember*) { return ArchiveStep::damaged; }

long readMemberData(void*, void*, std::size_t) { return -1; }

const char* archiveError(const ArchiveReader&) { return ""; }

void closeArchive(ArchiveReader* reader) {
  // Null after openArchive or an earlier close.
  if (reader->file != nullptr) std::fclose(reader->file);
  *reader = ArchiveReader{nullptr, nullptr, nullptr, false};
}
