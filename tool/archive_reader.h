// The members of an archive or compressed file, read in their order through
// the system's archive library: each member's name, what it is, and its
// bytes. A build without the library reads none (archivesAreRead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

/// True where this build reads archives; else openArchive always fails.
bool archivesAreRead();

/// The most of a member that is read: 64 disk images of the largest kind a
/// file holds, so that a member that expands past it (a ZIP bomb) costs no more.
constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{256} << 20;

/// What a member is, as its header says.
enum class MemberKind {
  file,       ///< a regular file, read by its content
  folder,     ///< a folder: no member of its own
  link,       ///< a symbolic or hard link: never followed
  encrypted,  ///< its data cannot be read without a password
  other,      ///< a device, a FIFO, a socket
};

/// One member, as its header gives it; `name` holds until the next member.
struct ArchiveMember {
  const char* name;  ///< as stored, never a path to follow
  MemberKind kind;
  bool sizeKnown;
  std::uint64_t size;  ///< the bytes its header promises, where known
};

/// What the next step through an archive found.
enum class ArchiveStep {
  member,   ///< the next member's header
  end,      ///< no member after the last
  damaged,  ///< the archive cannot be read further (archiveError tells why)
};

/// An archive being read: its file and the library's state.
struct ArchiveReader {
  void* library;    ///< the library's reader; null when none is open
  void* source;     ///< what the library reads the file through
  std::FILE* file;  ///< the archive's file, closed with the reader
  bool single;      ///< a compressed file of one image, no archive: its member has no name
};

/// Opens the archive in `file` (taken over: closed by closeArchive, also
/// when this fails), read from its start. False when the library cannot read it.
bool openArchive(ArchiveReader* reader, std::FILE* file);

/// Moves to the next member and describes it in `*member`.
ArchiveStep nextMember(ArchiveReader* reader, ArchiveMember* member);

/// Reads up to `size` more bytes of the current member's data into
/// `buffer`: the bytes read, 0 at its end, -1 when it cannot be read. Its
/// signature is ReadChunk's (image_input.h), `reader` an ArchiveReader.
long readMemberData(void* reader, void* buffer, std::size_t size);

/// Why the archive or the current member could not be read, in the library's words.
const char* archiveError(const ArchiveReader& reader);

/// Closes the reader and its file.
void closeArchive(ArchiveReader* reader);
