/*
 * Recognizes a DIM header by its signature and turns its media byte and track map into a layout of
 * tracks. dimShape looks up the geometry and checks the file's size; layOutDim asks it first and
 * fills the layout only when the verdict is laidOut.
 */
#include "dim.h"

#include <cstring>

namespace dim {

namespace {

constexpr char kSignature[kSignatureSize + 1] = "DIFC HEADER  ";

struct MediaGeometry {
  std::uint8_t media;
  std::int32_t cylinders, heads, sectors, sizeCode;
};

// The media types whose geometry is known.
constexpr MediaGeometry kGeometries[] = {
    {0x00, 77, 2, 8, 3},                        // 2HD, 1024-byte sectors
    {0x01, 80, 2, 9, 3}, {0x02, 80, 2, 15, 2},  // 2HC
    {0x03, 80, 2, 9, 3}, {0x09, 80, 2, 18, 2},  // 2HQ
};

const MediaGeometry* geometryOf(const std::uint8_t* head) {
  const MediaGeometry* g = nullptr;
  for (const MediaGeometry& known : kGeometries) {
    if (known.media == head[kMediaOffset]) g = &known;
  }
  return g;
}

std::uint64_t presentTracks(const std::uint8_t* head) {
  std::uint64_t tracks = 0;
  for (int track = 0; track < kTrackMapSize; ++track)
    tracks += head[kTrackMapOffset + track] != 0 ? 1 : 0;
  return tracks;
}

}  // namespace

DimLayout dimShape(const std::uint8_t* head, std::uint64_t fileSize, bool anySize) {
  const MediaGeometry* g = geometryOf(head);
  if (g == nullptr) return DimLayout::unknownMedia;
  // Size code n means 128 << n bytes a sector, so the shift gives a whole track: 8 sectors of code
  // 3 are 8 << 10 = 8192 bytes.
  const std::uint64_t trackBytes = static_cast<std::uint64_t>(g->sectors) << (7 + g->sizeCode);
  // Absent tracks take no room in the file: with 154 present at 8192 bytes each, the size must be
  // exactly 256 + 1,261,568 = 1,261,824.
  if (!anySize && fileSize != kHeaderSize + presentTracks(head) * trackBytes)
    return DimLayout::wrongSize;
  return DimLayout::laidOut;
}

bool isDim(const std::uint8_t* head, std::int32_t available) {
  // The length test, 171 + 13 = 184 bytes, comes first so that the comparison stays within what
  // was read.
  return available >= kSignatureOffset + kSignatureSize &&
         std::memcmp(head + kSignatureOffset, kSignature, kSignatureSize) == 0;
}

DimLayout layOutDim(const std::uint8_t* head, std::uint64_t fileSize, laid::Layout* layout,
                    bool anySize) {
  const DimLayout shape = dimShape(head, fileSize, anySize);
  if (shape != DimLayout::laidOut) return shape;
  const MediaGeometry* g = geometryOf(head);
  // Starts all false, so indices 160 to 163, which the map cannot name, stay absent.
  bool present[d88::kTrackCount] = {};
  for (int track = 0; track < kTrackMapSize; ++track)
    present[track] = head[kTrackMapOffset + track] != 0;
  const std::uint64_t trackBytes = static_cast<std::uint64_t>(g->sectors) << (7 + g->sizeCode);
  // The map names track indices to 159, whatever the media's cylinders.
  laid::layOutUniform(layout, kHeaderSize, fileSize, kTrackMapSize / 2, 2, g->sectors, g->sizeCode,
                      g->sectors, g->sizeCode, present);
  layout->mediaType =
      laid::mediaByteOf(g->cylinders, g->heads, static_cast<std::uint32_t>(trackBytes));
  return DimLayout::laidOut;
}

}  // namespace dim
