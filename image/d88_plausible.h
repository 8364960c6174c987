// Whether a file's first image is a D88 image by its structure, asked before
// a file without another header is taken for D88. Pure functions of the
// file's bytes: they read the header and the first track's record headers,
// no other track.
#pragma once

#include <cstdint>

#include "byte_source.h"

namespace d88 {

/// True when the file's first image is a D88 image by its structure (see
/// docs/formats.md): a write-protect byte of 0x00 or 0x10, a media byte D88
/// defines, a disk size of at least a 160-track header (672 bytes), track
/// entries that lie past that header, within the disk size and in file
/// order, one that leads inside the file to a record of side 0 or 1 and size
/// code at most 7, and a first track whose records agree on their count (not
/// 0). A file too short for a header is an empty container: true.
bool firstImagePlausible(const ByteSource& file);

/// True when the first image, whose header is `head` (the file's first
/// bytes), claims more than the file's `fileSize` bytes hold: no track and a
/// disk size past the file's end, or a disk size of more than twice the file.
bool firstImagePastReach(const std::uint8_t* head, std::uint64_t fileSize);

}  // namespace d88
