/*
 * Cuts a raw image into equal sectors and files each as a D88 record under its cylinder, side and
 * R. One running offset follows the loops, so their nesting is the raw image's sector order.
 */
#include "raw_disk.h"

#include <algorithm>

namespace fixture {

Image imageFromRaw(const Bytes& raw, const Geometry& g, const std::string& name) {
  Image image;
  image.name = name;
  const std::size_t sectorSize = std::size_t{128} << g.sizeCode;
  std::size_t offset = 0;
  for (int c = 0; c < g.cylinders; ++c) {
    for (int h = 0; h < g.heads; ++h) {
      // Cylinder 5, side 1 of two goes to index 11; with one side, cylinder 5 goes to index 5 or
      // 10.
      const int track = g.heads == 2 ? 2 * c + h : g.sideAtTrackC ? c : 2 * c;
      Track& records = image.tracks[track];
      for (int r = 1; r <= g.sectors; ++r) {
        Bytes data(sectorSize, 0);
        // Past the end the sector stays zero; the test also keeps the subtraction below from
        // wrapping around.
        if (offset < raw.size()) {
          std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(offset),
                      std::min(sectorSize, raw.size() - offset), data.begin());
        }
        offset += sectorSize;
        records.records.push_back(record(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                         static_cast<std::uint8_t>(r),
                                         static_cast<std::uint8_t>(g.sizeCode), std::move(data)));
      }
    }
  }
  return image;
}

}  // namespace fixture
