// A disk as a raw sector image: its geometry, and its sectors in order.
#pragma once

#include <cstdint>

#include "d88_format.h"

class D88Image;

/// The largest size code a raw image takes: sectors of 16 KiB.
constexpr std::int32_t kMaxRawSizeCode = 7;

/// The sectors of one track of a raw image: R = first … first + sectors − 1,
/// each (128 << sizeCode) bytes.
struct RawTrackShape {
  std::int32_t sectors;
  std::int32_t sizeCode;
  std::int32_t firstSector;
};

/// A disk of one geometry, as its raw image holds it.
struct RawGeometry {
  std::int32_t cylinders;
  std::int32_t heads;
  std::int32_t tracks;     ///< tracks written: cylinders × heads
  std::int32_t trackStep;  ///< track index of the raw image's track k: k × trackStep
  RawTrackShape track0;    ///< track 0, which may differ from the others
  RawTrackShape track;     ///< every other track
  std::uint64_t bytes;     ///< the raw image's size
};

/// Whether the current image can be a raw image.
enum class RawCheck {
  uniform,    ///< one geometry
  irregular,  ///< tracks of other shapes, a gap, or no track at all
  oversized,  ///< the geometry's sectors need more than twice the bytes the image holds: damaged
};

/// The raw image of one disk: its geometry, where each sector's data lies in
/// the image, and how far reading has gone. Large: give it static storage.
struct RawImage {
  RawGeometry geometry;
  /// By track index and R: where its data starts, from the image's start,
  /// and its length; length 0 for a sector the image lacks.
  std::uint32_t dataOffset[d88::kTrackCount][256];
  std::uint16_t dataLength[d88::kTrackCount][256];
  std::int32_t track;   ///< the raw image's track being read, from 0
  std::int32_t sector;  ///< its next sector, from 0
  bool damaged;         ///< a sector was missing or short: zeros stand for its bytes
};

/// Checks, from the sector headers alone, that the current image is a disk of
/// one geometry: the tracks present have the same sectors (the same count,
/// size code and R = first … first + count − 1, each once: the shape most of
/// them have; track 0 may have a whole shape of its own), and they run from 0
/// to the last without a gap (a one-sided disk at track index 2 × C or at C is
/// side 0 only). A track that lacks some of the shape's sectors (missing, or
/// cut off by the file's end) is damaged, not irregular: its sectors are zeros
/// in the raw image. For a uniform disk, fills `raw` and starts its reading.
/// The image holds the bytes of its disk size that the file, of `fileSize`
/// bytes, has.
RawCheck measureRawImage(D88Image& reader, std::uint64_t fileSize, RawImage* raw);

/// The raw image's next bytes, whole sectors, into `piece` (kPieceSize bytes
/// of room); 0 at the end. A sector that is missing or short gives zeros past
/// the bytes it holds and sets `raw->damaged`.
std::int32_t readRawImage(D88Image& reader, RawImage* raw, std::uint8_t* piece);
