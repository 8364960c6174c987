// D88 images of raw disk images: the sectors of a raw image, in the order a
// disk's logical sectors run, as the records of a D88 image.
#pragma once

#include <string>

#include "d88_builder.h"

namespace fixture {

/// The geometry of a raw image: cylinders of `heads` sides of `sectors`
/// sectors of 128 << `sizeCode` bytes, cylinder by cylinder, side by side.
struct Geometry {
  int cylinders, heads, sectors, sizeCode;
  /// One side only: cylinder C at track index C (true) or 2 × C (false).
  bool sideAtTrackC = false;
};

/// The D88 image of `raw` (padded with zeros, or cut, to the geometry's size).
/// Sector (C, H, R) of the raw image lies at track index 2 × C + H, or as
/// `sideAtTrackC` says for one side.
Image imageFromRaw(const Bytes& raw, const Geometry& geometry, const std::string& name = "");

}  // namespace fixture
