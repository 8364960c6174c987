// Headerless images: every sector of a geometry that the file's size names
// (or that the user gives), in order cylinder, head, R from 1.
#pragma once

#include <cstdint>

#include "laid_tracks.h"

namespace raw {

/// A headerless file's geometry.
using RawLayout = laid::Geometry;

/// The geometry of a headerless file of `fileSize` bytes, by the sizes of
/// the known disks; where a size fits two, a FAT boot record in `boot` (the
/// file's first 32 bytes) whose sector size and sectors per track name the
/// other decides. False for a size no known disk has.
bool geometryBySize(std::uint64_t fileSize, const std::uint8_t* boot, RawLayout* geometry);

/// The geometry `given`, checked: 1 to 82 cylinders, 1 or 2 heads, 1 to 64
/// sectors of 128 << 0 … 7 bytes. False when it is outside these.
bool geometryGiven(const DiskGeometry& given, RawLayout* geometry);

/// The bytes a file of `geometry` holds.
std::uint64_t bytesOf(const RawLayout& geometry);

/// Lays out the headerless file's disk of `geometry`.
void layOutRaw(const RawLayout& geometry, std::uint64_t fileSize, laid::Layout* layout);

}  // namespace raw
