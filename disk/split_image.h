// A disk as a D88 file of its own: the image's bytes as the file holds them,
// or, for a disk of another container, a D88 image made of its records.
#pragma once

#include <cstdint>

#include "d88_format.h"
#include "d88_image.h"

/// What the single-disk file of the current image holds.
struct SplitImage {
  std::uint32_t bytes;  ///< the bytes written, which its header gives as the disk size
  bool corrected;       ///< the image's disk size ran past the file's end (or fell short of
                        ///< its own header), or its container lacks sectors: damaged
  bool composed;        ///< made of the records (the image's bytes are not D88)
  std::uint32_t trackOffsets[d88::kTrackCount];  ///< a composed file's track table
};

/// The single-disk file of the current image of a file of `fileSize` bytes:
/// a D88 image's disk size, at least the header's 688 bytes, as far as the
/// file goes; for another container, a header and each track's records, each
/// with its ID, density, deleted mark, status and the data bytes it holds.
SplitImage measureSplitImage(D88Image& reader, std::uint64_t fileSize);

/// Where the reading of a single-disk file stands.
struct SplitCursor {
  std::uint32_t offset;  ///< the bytes read so far
  // A composed file's: the track and record being written, and how much of it.
  std::int32_t track;
  D88RecordWalk walk;
  D88Record record;
  std::int32_t written;  ///< bytes of `record` (its header, then its data) written; -1: none
};

/// The file's next bytes into `piece` (kPieceSize bytes of room); 0 at the
/// end. The first piece holds the header, its disk size set to `split.bytes`
/// and its track table as the image holds it (or as the composed file lays it out).
std::int32_t readSplitImage(D88Image& reader, const SplitImage& split, SplitCursor* cursor,
                            std::uint8_t* piece);
