// The image file the command line names: a path, or standard input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

class D88Image;

/// What openImageInput found.
struct ImageInput {
  bool opened;
  FileIdentity identity;  ///< the image file's, or standard input's when it is a regular file
  std::uint64_t size;     ///< bytes of the file that are read (for standard input, those copied)
  bool cut;               ///< the file held more than the reader reads (2 GiB)
  int error;              ///< why it could not be opened (an errno value); 0 for no reason given
  bool terminal;          ///< it could not be opened: the path names a terminal
};

/// Opens the image `path` in `reader`. "-" reads standard input instead,
/// first copied, at most as much as the reader can read (2 GiB), into an
/// anonymous temporary file (deleted when closed) so that it is read like any
/// image file: in TMPDIR when it is set, else in the system's temporary
/// folder, and never left behind. A closed standard input is a failure
/// (EBADF), not an empty file. A path that cannot be positioned (a FIFO, a
/// pipe as /dev/fd/N, a device) is read in the same way, its identity the
/// image's; a FIFO is waited on until a writer opens it, a device never
/// while it is opened, and a terminal is refused.
ImageInput openImageInput(D88Image& reader, const char* path);

/// Reads up to `size` bytes of `source` into `buffer`: the bytes read, 0 at
/// its end, -1 on an error (errno, where set, tells which).
using ReadChunk = long (*)(void* source, void* buffer, std::size_t size);

/// Opens in `reader` the bytes that `read` gives from `source` (an archive's
/// member), at most `limit` of them, copied into an anonymous temporary file
/// as standard input is; `cut` tells that there were more. Its identity is
/// none.
ImageInput openCopiedInput(D88Image& reader, ReadChunk read, void* source, std::uint64_t limit);

/// True when `path` names standard input.
bool isStandardInput(const char* path);
