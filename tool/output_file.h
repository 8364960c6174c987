// One output file being written, wherever the run sends its bytes: a file in
// the destination folder or standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "extraction.h"

/// A file being written: opened by beginOutput, fed by writeOutput, ended by
/// endOutput.
struct OutputFile {
  int fd;                 ///< the file; -1 for standard output (-O)
  const char* path;       ///< its path, as pathIn gave it to beginOutput
  std::uint64_t written;  ///< bytes written so far
  std::uint64_t oldSize;  ///< an existing file's size, cut to `written` at the end
  bool failed;            ///< a write failed: nothing more is written
  int error;              ///< the system's reason for the failure (an errno value); 0 for none
};

/// The image file at `path` (null: standard input) with `identity`, and its
/// size as it is now.
ImageFile imageFile(const char* path, const FileIdentity& identity);

/// True when a file of `name` may be written where `run` sends files: in the
/// folder, names that name a file there on this system; on standard output the
/// same names on every system, so that no name the folder rule refuses is
/// written anywhere.
bool mayWriteName(const Extractor& run, const char* name);

/// Opens the file at `path` (ignored for standard output), unless it is the
/// image or, with -n, exists; never through a link, never waiting (see
/// openOutput). Returns Extraction::written when `out` is ready, else kept or
/// writeFailed. `path` must stay valid until endOutput.
Extraction beginOutput(const Extractor& run, const char* path, OutputFile* out);

/// Appends `size` bytes; after a failed write nothing more.
void writeOutput(OutputFile* out, const std::uint8_t* data, std::size_t size);

/// Ends the file: an existing one is cut to what was written, and it gets
/// the modification time `when` unless that is -1. Written when every byte
/// reached it; otherwise writeFailed, and the file is removed, so that no
/// file cut short stays under its name. For standard output a failure shows
/// in its error flag, checked at the end.
Extraction endOutput(const Extractor& run, OutputFile* out, std::time_t when = -1);

/// The path of `name` inside `folder`, in a buffer of its own that the next
/// call reuses.
const char* pathIn(const OutputFolder& folder, const char* name);
