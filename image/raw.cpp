#include "raw.h"

#include "little_endian.h"

namespace raw {

namespace {

// The disks a headerless file is taken for by its size, and the other
// geometry of the same size that a FAT boot record can name.
struct KnownSize {
  std::uint64_t bytes;
  RawLayout geometry;
  RawLayout other;  // cylinders 0: none
};

constexpr KnownSize kKnownSizes[] = {
    {163840, {40, 1, 16, 1, 16, 1}, {40, 1, 8, 2, 8, 2}},  // or a one-sided FAT of 8 x 512
    {184320, {40, 1, 9, 2, 9, 2}, {}},                     // a one-sided FAT of 9 x 512
    {327680, {40, 2, 16, 1, 16, 1}, {40, 2, 8, 2, 8, 2}},  // X1 .2d; or 2D 8 x 512
    {368640, {40, 2, 9, 2, 9, 2}, {}},
    {655360, {80, 2, 16, 1, 16, 1}, {80, 2, 8, 2, 8, 2}},
    {737280, {80, 2, 9, 2, 9, 2}, {}},
    {1228800, {80, 2, 15, 2, 15, 2}, {}},
    {1261568, {77, 2, 8, 3, 8, 3}, {}},  // HDM, XDF
    {1474560, {80, 2, 18, 2, 18, 2}, {}},
    {1021696, {77, 2, 26, 1, 26, 0}, {}},  // N88-BASIC 2HD: track 0 of 26 x 128
    {1025024, {77, 2, 26, 1, 26, 1}, {}},  // 2HD of 26 x 256 on every track, as d88pack writes it
};

// A boot record's BPB: bytes per sector and sectors per track.
constexpr int kBytesPerSectorOffset = 0x0B;
constexpr int kSectorsPerTrackOffset = 0x18;

}  // namespace

bool geometryBySize(std::uint64_t fileSize, const std::uint8_t* boot, RawLayout* geometry) {
  for (const KnownSize& known : kKnownSizes) {
    if (known.bytes != fileSize) continue;
    *geometry = known.geometry;
    const RawLayout& other = known.other;
    if (other.cylinders != 0 &&
        d88::read16le(boot + kBytesPerSectorOffset) == (128 << other.sizeCode) &&
        d88::read16le(boot + kSectorsPerTrackOffset) == other.sectors) {
      *geometry = other;
    }
    return true;
  }
  return false;
}

bool geometryGiven(const DiskGeometry& given, RawLayout* geometry) {
  const std::int32_t code =
      given.sectorSize > 0 ? laid::sizeCodeOf(static_cast<std::uint32_t>(given.sectorSize)) : -1;
  if (given.cylinders < 1 || given.cylinders > 82 || given.heads < 1 || given.heads > 2 ||
      given.sectors < 1 || given.sectors > laid::kMaxTrackRecords || code < 0) {
    return false;
  }
  *geometry = RawLayout{given.cylinders, given.heads, given.sectors, code, given.sectors, code};
  return true;
}

std::uint64_t bytesOf(const RawLayout& g) {
  const std::uint64_t track0 = static_cast<std::uint64_t>(g.track0Sectors)
                               << (7 + g.track0SizeCode);
  const std::uint64_t track = static_cast<std::uint64_t>(g.sectors) << (7 + g.sizeCode);
  return track0 +
         (static_cast<std::uint64_t>(g.cylinders) * static_cast<std::uint64_t>(g.heads) - 1) *
             track;
}

void layOutRaw(const RawLayout& g, std::uint64_t fileSize, laid::Layout* layout) {
  laid::layOutUniform(layout, 0, fileSize, g.cylinders, g.heads, g.sectors, g.sizeCode,
                      g.track0Sectors, g.track0SizeCode, nullptr);
}

}  // namespace raw
