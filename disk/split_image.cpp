#include "split_image.h"

#include "d88_format.h"
#include "d88_image.h"
#include "little_endian.h"
#include "volume_entry.h"

SplitImage measureSplitImage(const D88Image& reader, std::uint64_t fileSize) {
  const std::uint32_t stated = reader.diskSize();
  const std::uint64_t start = static_cast<std::uint64_t>(reader.imageOffset());
  const std::uint64_t left = fileSize > start ? fileSize - start : 0;
  // No image is shorter than its header: the reader reads that much of any.
  std::uint64_t bytes = stated < d88::kImageHeaderSize ? d88::kImageHeaderSize : stated;
  if (bytes > left) bytes = left;
  return SplitImage{static_cast<std::uint32_t>(bytes), bytes != stated};
}

std::int32_t readSplitImage(D88Image& reader, const SplitImage& split, SplitCursor* cursor,
                            std::uint8_t* piece) {
  const std::uint32_t left = split.bytes - cursor->offset;
  const std::int32_t wanted = left < static_cast<std::uint32_t>(kPieceSize)
                                  ? static_cast<std::int32_t>(left)
                                  : kPieceSize;
  const std::int32_t got = reader.readImageBytes(cursor->offset, piece, wanted);
  if (cursor->offset == 0 && got >= d88::kDiskSizeOffset + 4) {
    d88::write32le(piece + d88::kDiskSizeOffset, split.bytes);
  }
  cursor->offset += static_cast<std::uint32_t>(got);
  return got;
}
