/*
 * Carries one output file from opening to its final result, whether its bytes go to a file, to
 * standard output or are only counted. beginOutput fills the OutputFile that writeOutput and
 * endOutput then share, so the three run in that order. A failed write sets a flag that turns
 * later writes into no-ops and, for a file in a folder, makes endOutputFile finish it as
 * incomplete.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdio>

#include "host/host.h"
#include "listing.h"
#include "output_name.h"
#include "test_point.h"

ImageFile imageFile(const char* path, const FileIdentity& identity) {
  ImageFile image{path, kUnknownSize, identity};
  std::uintmax_t size = 0;
  // Standard input, or a file whose size cannot be read, keeps kUnknownSize.
  if (path != nullptr && fileSize(path, false, &size)) image.size = size;
  return image;
}

const char* pathIn(const OutputFolder& folder, const char* name, char* room) {
  if (folder.path[0] == '\0') return name;
  // No separator is added, as endInSlash already ended the path: "out/" and "A" give "out/A".
  std::snprintf(room, kOutputPathSize, "%s%s", folder.path, name);
  return room;
}

bool mayWriteName(const Extractor& run, const char* name) {
  return run.sink == Sink::standardOutput ? namesFileInFolder(name) : namesFileHere(name);
}

Extraction beginOutput(const Extractor& run, FolderHandle folder, const char* name,
                       const char* path, OutputFile* out) {
  *out = OutputFile{-1, path, 0, false, 0, run.sink == Sink::tested, run.room.listing->output->out};
  if (run.sink == Sink::standardOutput || out->dropped) return Extraction::written;
  if (folder == kNoFolder) return Extraction::writeFailed;
  switch (openOutput(folder, name, path, run.utf8, run.noClobber, run.image.identity,
                     run.image.path, &out->fd)) {
    case Opened::created:
    case Opened::replacing:
      return Extraction::written;
    case Opened::kept:
      return Extraction::kept;
    case Opened::image:
      return Extraction::writeFailed;  // no system error: the guard's refusal
    case Opened::failed:
      break;
  }
  out->error = errno;
  return Extraction::writeFailed;
}

void writeOutput(OutputFile* out, const std::uint8_t* data, std::size_t size) {
  if (size == 0 || out->failed) return;
  if (out->dropped) {
    // Counted as written, so that the budget and the reports are extraction's.
  } else if (out->fd < 0) {
    // No errno is kept: runImageFile finds this failure in the stream's error flag.
    if (std::fwrite(data, 1, size, out->stream) != size) out->failed = true;
  } else if (!writeAll(out->fd, data, size)) {
    out->failed = true;
    out->error = errno;
  }
  out->written += size;
  testPoint("write", out->path);
}

Extraction endOutput(const Extractor& run, OutputFile* out, std::time_t when) {
  if (run.sink == Sink::standardOutput) return Extraction::written;
  if (out->dropped) return Extraction::tested;
  int error = 0;
  const bool done = endOutputFile(out->fd, !out->failed, out->written, when, &error);
  // After a failed write its own errno stands, not a later one from ending the file.
  if (!out->failed && error != 0) out->error = error;
  out->fd = -1;
  if (done) ++run.budget->files;
  return done ? Extraction::written : Extraction::writeFailed;
}
