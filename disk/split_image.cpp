/*
 * Produces a single-disk D88 file in two steps: measureSplitImage settles its size and, for a
 * composed disk, its track table, then repeated readSplitImage calls deliver the bytes piece by
 * piece. D88 bytes are copied with only the disk size rewritten, while other containers are
 * rebuilt from their records. Both steps walk the records in the same track order, so the offsets
 * measured first match the bytes composed later. A cursor has to begin at offset 0, since that
 * value triggers the work on the header.
 */
#include "split_image.h"

#include <cstring>

#include "little_endian.h"
#include "volume_entry.h"

namespace {

// The bytes the records of `track` take in a composed file: a header each
// and the data bytes the container holds.
std::uint32_t composedTrackBytes(D88Image& reader, std::int32_t track) {
  D88RecordWalk walk;
  std::uint32_t bytes = 0;
  if (!reader.startRecordWalk(track, &walk)) return 0;
  for (D88Record record; reader.nextRecord(&walk, &record);) {
    // Sixteen records of 256 bytes take 16 × (16 + 256) = 4352 bytes, so with track 0 at 688 the
    // next track starts at 5040.
    bytes += d88::kSectorHeaderSize + record.dataLength;
  }
  return bytes;
}

void composeHeader(const D88Image& reader, const SplitImage& split, std::uint8_t* header) {
  std::memset(header, 0, d88::kImageHeaderSize);
  const char* name = reader.diskName();
  // A full-length name has no terminating 0 to stop at, so the size bound ends the copy; a shorter
  // one keeps the zeros set above.
  for (int k = 0; k < d88::kDiskNameSize && name[k] != '\0'; ++k) {
    header[d88::kDiskNameOffset + k] = static_cast<std::uint8_t>(name[k]);
  }
  header[d88::kWriteProtectOffset] = reader.writeProtected() ? d88::kWriteProtected : 0;
  header[d88::kMediaTypeOffset] = static_cast<std::uint8_t>(reader.mediaType());
  d88::write32le(header + d88::kDiskSizeOffset, split.bytes);
  for (int k = 0; k < d88::kTrackCount; ++k) {
    d88::write32le(header + d88::kTrackTableOffset + k * d88::kTrackEntrySize,
                   split.trackOffsets[k]);
  }
}

void composeRecordHeader(const D88Record& record, std::uint8_t* header) {
  std::memset(header, 0, d88::kSectorHeaderSize);
  header[d88::kSectorCOffset] = record.c;
  header[d88::kSectorHOffset] = record.h;
  header[d88::kSectorROffset] = record.r;
  header[d88::kSectorNOffset] = record.n;
  d88::write16le(header + d88::kRecordCountOffset, record.count);
  header[d88::kDensityOffset] = record.density;
  header[d88::kDeletedOffset] = record.deleted;
  header[d88::kStatusOffset] = record.status;
  d88::write16le(header + d88::kDataLengthOffset, record.dataLength);
}

// The composed file's next bytes: the header first, then each track's records.
std::int32_t readComposed(D88Image& reader, const SplitImage& split, SplitCursor* cursor,
                          std::uint8_t* piece) {
  std::int32_t total = 0;
  // Resets the position by itself, so the cursor's other fields need no setup; the header goes in
  // without a check for room, which needs kPieceSize to be no smaller than it.
  if (cursor->offset == 0) {
    composeHeader(reader, split, piece);
    total = d88::kImageHeaderSize;
    cursor->track = -1;
    cursor->written = -1;
  }
  while (total < kPieceSize) {
    if (cursor->written < 0) {  // the next record, from the next track with records on
      // The track test keeps the walk from being used before the first startRecordWalk has filled
      // it.
      if (cursor->track >= 0 && reader.nextRecord(&cursor->walk, &cursor->record)) {
        cursor->written = 0;
        continue;
      }
      // Passes over tracks the layout gave no offset. The inner break leaves only this loop, so
      // the end of the table is tested again below.
      do {
        if (++cursor->track >= d88::kTrackCount) break;
      } while (split.trackOffsets[cursor->track] == 0 ||
               !reader.startRecordWalk(cursor->track, &cursor->walk));
      if (cursor->track >= d88::kTrackCount) break;
      continue;
    }
    const D88Record& record = cursor->record;
    if (cursor->written < d88::kSectorHeaderSize) {
      // A record header is never divided between pieces. The piece ends short instead and
      // `written` stays 0, so the next call resumes with this same record; a short piece therefore
      // does not mean the end.
      if (total + d88::kSectorHeaderSize > kPieceSize) break;
      composeRecordHeader(record, piece + total);
      total += d88::kSectorHeaderSize;
      cursor->written = d88::kSectorHeaderSize;
    }
    // Data may span pieces: with 116 bytes of room, a 256-byte record gets its 16-byte header and
    // 100 data bytes, and the next call finds done = 100 and left = 156.
    const std::int32_t done = cursor->written - d88::kSectorHeaderSize;
    const std::int32_t left = record.dataLength - done;
    const std::int32_t room = kPieceSize - total;
    const std::int32_t take = left < room ? left : room;
    const std::int32_t got = reader.readImageBytes(
        record.dataOffset + static_cast<std::uint32_t>(done), piece + total, take);
    // The layout counted only bytes that are there; should the file shrink, zeros keep the size.
    if (got < take) std::memset(piece + total + got, 0, static_cast<std::size_t>(take - got));
    total += take;
    cursor->written += take;
    // Also holds for a record without data, where both are 0, so the walk moves on.
    if (take == left) cursor->written = -1;
  }
  cursor->offset += static_cast<std::uint32_t>(total);
  return total;
}

}  // namespace

SplitImage measureSplitImage(D88Image& reader, std::uint64_t fileSize) {
  SplitImage split{};
  if (!reader.storesD88()) {
    std::uint64_t bytes = d88::kImageHeaderSize;
    for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
      const std::uint32_t trackBytes = composedTrackBytes(reader, track);
      // A track without records has no place in a D88 table.
      split.trackOffsets[track] = trackBytes == 0 ? 0 : static_cast<std::uint32_t>(bytes);
      bytes += trackBytes;
    }
    // 164 tracks of 64 records of 16 KiB at most: within 32 bits.
    split.bytes = static_cast<std::uint32_t>(bytes);
    split.corrected = reader.imageDamaged();
    split.composed = true;
    return split;
  }
  const std::uint32_t stated = reader.diskSize();
  const std::uint64_t start = static_cast<std::uint64_t>(reader.imageOffset());
  // The comparison comes first because the unsigned difference would wrap for a start past the
  // file's end.
  const std::uint64_t left = fileSize > start ? fileSize - start : 0;
  // No image is shorter than its header: the reader reads that much of any.
  std::uint64_t bytes = stated < d88::kImageHeaderSize ? d88::kImageHeaderSize : stated;
  if (bytes > left) bytes = left;
  split.bytes = static_cast<std::uint32_t>(bytes);
  // Set by either adjustment: a stated size of 0 becomes 688, and one of 1000000 with 600000 bytes
  // left becomes 600000.
  split.corrected = bytes != stated;
  return split;
}

std::int32_t readSplitImage(D88Image& reader, const SplitImage& split, SplitCursor* cursor,
                            std::uint8_t* piece) {
  if (split.composed)
    return cursor->offset >= split.bytes ? 0 : readComposed(reader, split, cursor, piece);
  const std::uint32_t left = split.bytes - cursor->offset;
  const std::int32_t wanted =
      left < static_cast<std::uint32_t>(kPieceSize) ? static_cast<std::int32_t>(left) : kPieceSize;
  const std::int32_t got = reader.readImageBytes(cursor->offset, piece, wanted);
  // Only the first piece holds the size field, and it is rewritten only if all four of its bytes
  // were read.
  if (cursor->offset == 0 && got >= d88::kDiskSizeOffset + 4) {
    d88::write32le(piece + d88::kDiskSizeOffset, split.bytes);
  }
  cursor->offset += static_cast<std::uint32_t>(got);
  return got;
}
