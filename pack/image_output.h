// The new image file: composed whole for -c, or for a change the old file's
// bytes with the changed sectors' bytes patched in, so that the other disks
// of the file and every byte of the disk outside those sectors stay as they
// were. Written beside IMAGE under a temporary name (the host's safe
// replacement) and renamed over it only when complete.
#pragma once

#include <cstdint>

#include "container.h"
#include "host/host.h"
#include "pack_job.h"
#include "volume_write.h"

/// Pieces gathered into one writev each: a composed image comes in pieces
/// of records' headers and data.
constexpr int kGatherPieces = 1024;

/// A file's bytes gathered into few writes: the pieces that lie in the
/// store's data (which stays as it is while the image is written) are
/// written from where they are, the others copied into `buffer` first. A
/// ByteSink's context.
struct Gathered {
  int fd;
  const store::SectorStore* store;
  std::uint8_t* buffer;
  std::size_t used, room;
  Piece pieces[kGatherPieces];
  int count;
};

/// The ByteSink function of a Gathered sink.
bool gather(void* context, const std::uint8_t* bytes, std::size_t size);

/// Writes what `g` holds; false when it cannot.
bool flushGathered(Gathered* g);

/// Room for the copied pieces.
constexpr std::size_t kGatherBytes = 64 * 1024;

/// A changed record: where its data lies in the old file, and its index in the store.
struct RecordPatch {
  std::uint64_t offset;
  std::int32_t record;
};

/// The records of the job's store whose bytes differ from the disk that
/// `reader` holds current (the disk loadStore took it from, or the new file
/// read back), by their offset in the file, into `patches` (store::kMaxRecords
/// of room; null: only counted); their count, or -1 when the store's records
/// no longer match the disk's (a record added, dropped or resized), which a
/// change never does.
std::int32_t changedRecords(PackJob& job, D88Image& reader, RecordPatch* patches);

/// Writes the new image file over the job's IMAGE: with `patches` null the
/// store composed as `container` (`media` its geometry, for FDI), else the
/// old file with the `patchCount` patches, read back before it is named.
/// Reports a failure on standard error; false then, the old file whole and
/// no temporary file left.
bool writeImage(PackJob& job, Container container, const writing::Media& media,
                const RecordPatch* patches, std::int32_t patchCount);
