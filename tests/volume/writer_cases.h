// The cases every writer of a file system must pass, over each of its
// media: a blank disk that the registry mounts with no file on it, files of
// every size read back, the exact figures of a disk without room, replacing
// and deleting with every other file left as it was, and refusals that
// change nothing.
#pragma once

#include <string>

#include "writer_calls.h"
#include "written_disk.h"

namespace fixture {

/// A writer and what its volumes hold, as the cases need them.
struct WriterUnderTest {
  FileSystem system;
  /// Bytes of a cluster on media `m` (a sector for the flat layout).
  std::uint32_t (*clusterBytes)(const MediaShape& m);
  /// The bytes a file of `size` bytes takes on media `m`.
  std::uint64_t (*takes)(const MediaShape& m, std::uint64_t size);
  /// The bytes free on a blank disk of media `m`.
  std::uint64_t (*blankFree)(const MediaShape& m);
  /// The bytes the reader gives back for a file of `bytes` stored as they are.
  Bytes (*readsBack)(const Bytes& bytes);
  /// The most bytes one file holds (the size its entry can keep), 0 for no bound.
  std::uint32_t largestFile;
  /// -F auto finds a blank disk (the flat layout proves itself by its entries).
  bool autoFindsBlank;
};

/// The stored name of `utf8` for the writer (which must take it).
std::string storedName(const WriterUnderTest& w, const char* utf8);

/// Formats media `m` into `held`, named "BLANK".
void formatBlank(const WriterUnderTest& w, const MediaShape& m, HeldStore* held);

/// The cases, each over every media of the writer.
void expectBlankDisksMount(const WriterUnderTest& w);
void expectFilesOfEverySize(const WriterUnderTest& w);
void expectReplaceAndDelete(const WriterUnderTest& w);
void expectRefusalsChangeNothing(const WriterUnderTest& w);
/// An ASCII file (kind ascii) lists under --text as the text it was made of.
void expectTextComesBack(const WriterUnderTest& w);
/// On the damaged volume of `image`, adding a file and deleting `existing`
/// are both refused as damaged, and no record changes.
void expectDamagedNotWritten(const WriterUnderTest& w, const Bytes& image,
                             const std::string& existing);

}  // namespace fixture
