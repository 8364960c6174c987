// A disk as a D88 file of its own: the image's bytes as the file holds them.
#pragma once

#include <cstdint>

class D88Image;

/// What the single-disk file of the current image holds.
struct SplitImage {
  std::uint32_t bytes;  ///< the bytes written, which its header gives as the disk size
  bool corrected;       ///< the image's disk size ran past the file's end (or fell short of
                        ///< its own header): damaged
};

/// The single-disk file of the current image of a file of `fileSize` bytes:
/// its disk size, at least the header's 688 bytes, as far as the file goes.
SplitImage measureSplitImage(const D88Image& reader, std::uint64_t fileSize);

/// Where the reading of a single-disk file stands: the bytes read so far.
struct SplitCursor {
  std::uint32_t offset;
};

/// The file's next bytes into `piece` (kPieceSize bytes of room); 0 at the
/// end. The first piece holds the header, its disk size set to `split.bytes`
/// and its track table as the image holds it.
std::int32_t readSplitImage(D88Image& reader, const SplitImage& split, SplitCursor* cursor,
                            std::uint8_t* piece);
