// One output file being written, wherever the run sends its bytes: a file in
// the destination folder or standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "extraction.h"

/// A file being written: opened by beginOutput, fed by writeOutput, ended by
/// endOutput.
struct OutputFile {
  int fd;                 ///< the file; -1 for standard output (-O)
  const char* path;       ///< its path, as pathIn gave it to beginOutput
  std::uint64_t written;  ///< bytes written so far
  bool failed;            ///< a write failed: nothing more is written
  int error;              ///< the system's reason for the failure (an errno value); 0 for none
  bool dropped;           ///< -t: nothing is opened, and the bytes are counted only
  std::FILE* stream;      ///< for -O: the job's standard output
};

/// The image file at `path` (null: standard input) with `identity`, and its
/// size as it is now.
ImageFile imageFile(const char* path, const FileIdentity& identity);

/// True when a file of `name` may be written where `run` sends files: in the
/// folder, names that name a file there on this system; on standard output the
/// same names on every system, so that no name the folder rule refuses is
/// written anywhere.
bool mayWriteName(const Extractor& run, const char* name);

/// Opens the file `name` in `folder` (`path` names the two together, as
/// pathIn gives it; both ignored for standard output), unless it is the image
/// or, with -n, exists; never through a link, never waiting, an existing file
/// replaced only once the new one is complete (see openOutput). Returns
/// Extraction::written when `out` is ready, else kept or writeFailed (with no
/// reason when `folder` is kNoFolder: a folder that could not be used, reported
/// once). `path` must stay valid until endOutput. Under -t nothing is opened
/// and the file is ready, its bytes to be dropped.
Extraction beginOutput(const Extractor& run, FolderHandle folder, const char* name,
                       const char* path, OutputFile* out);

/// Appends `size` bytes; after a failed write nothing more.
void writeOutput(OutputFile* out, const std::uint8_t* data, std::size_t size);

/// Ends the file: it gets the modification time `when` unless that is -1,
/// and takes its name (replacing what was there). Written when every byte
/// reached it; otherwise writeFailed, and the new file is removed, so that no
/// file cut short stays under its name and an old file stays whole. For
/// standard output a failure shows in its error flag, checked at the end.
/// Under -t: tested.
Extraction endOutput(const Extractor& run, OutputFile* out, std::time_t when = -1);

/// The path of `name` inside `folder`: `name` itself for the current folder,
/// else written into `room` (kOutputPathSize bytes), which the next call
/// with it reuses.
const char* pathIn(const OutputFolder& folder, const char* name, char* room);
