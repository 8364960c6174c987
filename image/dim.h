// The DIM container: a 256-byte header of a media type and a map of the
// tracks present, then those tracks' sectors in R order.
//
//   header = media[0x00] present[0x01, 160] ... "DIFC HEADER  "[0xAB]
//   data   = at 0x100: each present track index in order, its sectors R = 1 …
#pragma once

#include <cstdint>

#include "laid_tracks.h"

namespace dim {

constexpr int kMediaOffset = 0x00;
constexpr int kTrackMapOffset = 0x01;
constexpr int kTrackMapSize = 160;
constexpr int kSignatureOffset = 0xAB;
constexpr int kSignatureSize = 13;
constexpr int kHeaderSize = 0x100;

/// True when the file's first bytes `head` (`available` of them) carry the
/// signature at 0xAB.
bool isDim(const std::uint8_t* head, std::int32_t available);

/// How the header of a DIM file laid out.
enum class DimLayout {
  laidOut,       ///< the disk is in `layout`
  unknownMedia,  ///< a media type of no known geometry
  wrongSize,     ///< the file's size is not the header's and the present tracks' bytes
};

/// How the header `head` of a DIM file of `fileSize` bytes lays out, without
/// laying it out: the verdict layOutDim gives.
DimLayout dimShape(const std::uint8_t* head, std::uint64_t fileSize, bool anySize = false);

/// Lays out the disk of the DIM file whose header `head` isDim accepted.
/// With `anySize`, a file of another size is laid out all the same: one
/// shorter lacks its last sectors, the bytes of one longer are not read.
DimLayout layOutDim(const std::uint8_t* head, std::uint64_t fileSize, laid::Layout* layout,
                    bool anySize = false);

}  // namespace dim
