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
  std::FILE* stream;  ///< the file, or stdout for -O
  bool failed;        ///< a write failed
};

/// The image file at `path` (null: standard input), with its size as it is now.
ImageFile imageFile(const char* path);

/// True when a file of `name` may be written where `run` sends files: in the
/// folder, names that name a file there on this system; on standard output the
/// same names on every system, so that no name the folder rule refuses is
/// written anywhere.
bool mayWriteName(const Extractor& run, const char* name);

/// Opens the file at `path` (ignored for standard output), creating or
/// truncating it, unless it is the image or, with -n, exists. Returns
/// Extraction::written when `out` is ready, else kept or writeFailed.
Extraction beginOutput(const Extractor& run, const char* path, OutputFile* out);

/// Appends `size` bytes. The file is unbuffered: each call is one write.
void writeOutput(OutputFile* out, const std::uint8_t* data, std::size_t size);

/// Closes the file, first giving it the modification time `when` unless that
/// is -1; written when every byte reached it, else writeFailed. For standard
/// output a failure shows in its error flag, checked at the end.
Extraction endOutput(const Extractor& run, OutputFile* out, std::time_t when = -1);

/// The path of `name` inside `folder`, in a buffer of its own that the next
/// call reuses.
const char* pathIn(const OutputFolder& folder, const char* name);
