// Whole disks out: each selected image as a raw sector image, as a D88 or
// FDI file of its own, as the map of its sector records, or as the summary
// of its tracks.
#pragma once

#include <cstdint>

#include "extraction.h"
#include "listing.h"
#include "raw_image.h"
#include "track_summary.h"

/// What whole disks out hold of a job: the piece their bytes pass through,
/// the raw image measured, and the track summary being printed.
struct WholeDiskBuffers {
  alignas(64) std::uint8_t piece[kPieceSize];
  RawImage raw;
  TrackSummaryCursor trackCursor;
  TrackSummary summary;
  char trackLine[kTrackLineSize];
  char trackJson[96 + kMaxTrackGroups * 80 + 96];  ///< the fields, every group and the marks
};

/// Makes what `whole` asks of the current image, number `disk`, of an image
/// file of `fileSize` bytes: lists it, and sends the raw image (NN.img), the
/// single-disk file (NN.d88) or the FDI file (NN.fdi) where `run` sends files,
/// below `folder`; or prints its sector map or its track summary. Reports a disk that is damaged,
/// is no disk of one geometry, or could not be written; returns false when there was any.
/// --checksum: the digests of the current image's raw image, its sectors
/// as --raw writes them, into the run's digests, of an image file of
/// `fileSize` bytes; not ready for a disk that is no disk of one geometry.
void digestRawImage(const Extractor& run, std::uint64_t fileSize);

bool writeWholeDisk(const Extractor& run, const OutputFolder& folder, int disk, WholeDisk whole,
                    std::uint64_t fileSize);
