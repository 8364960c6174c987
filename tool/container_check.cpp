/*
 * Measures what the file holds past the last indexed image, once the index is full.
 */
#include "container_check.h"

#include "d88_format.h"
#include "d88_image.h"

bool holdsImagesPastTheLast(D88Image& reader, std::uint64_t fileSize) {
  const std::int32_t last = reader.imageCount() - 1;
  if (last + 1 < d88::kMaxImages || !reader.selectImage(last)) return false;
  const std::uint64_t end = static_cast<std::uint64_t>(reader.imageOffset()) + reader.diskSize();
  reader.selectImage(-1);
  // Testing `end` first keeps the unsigned subtraction from wrapping around.
  return end <= fileSize && fileSize - end >= static_cast<std::uint64_t>(d88::kImageHeaderSize);
}
