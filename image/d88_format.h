// Byte layout of the D88 container: where each field sits, in one place.
//
//   file         = image, image, ...         (each image starts where the last one ends)
//   image        = header (688 bytes), track data ...
//   header       = name[16] ... protect[0x1A] media[0x1B] diskSize[0x1C, 4] trackTable[0x20, 164 x
//   4] track data   = record, record, ...        (at image start + track-table entry) record = C H
//   R N count[2] density deleted status ... dataLength[0x0E, 2],
//                  then dataLength bytes
#pragma once

namespace d88 {

constexpr int kMaxImages = 64;    ///< images indexed per file
constexpr int kTrackCount = 164;  ///< track-table entries per image

constexpr int kImageHeaderSize = 0x2B0;
constexpr int kDiskNameOffset = 0x00;
constexpr int kDiskNameSize = 16;
constexpr int kWriteProtectOffset = 0x1A;
constexpr int kMediaTypeOffset = 0x1B;
constexpr int kDiskSizeOffset = 0x1C;
constexpr int kTrackTableOffset = 0x20;
constexpr int kTrackEntrySize = 4;
constexpr int kWriteProtected = 0x10;  ///< protect byte of a write-protected disk

constexpr int kSectorHeaderSize = 16;
constexpr int kSectorCOffset = 0x00;
constexpr int kSectorHOffset = 0x01;
constexpr int kSectorROffset = 0x02;
constexpr int kSectorNOffset = 0x03;
constexpr int kRecordCountOffset = 0x04;
constexpr int kDensityOffset = 0x06;
constexpr int kDeletedOffset = 0x07;
constexpr int kStatusOffset = 0x08;
constexpr int kDataLengthOffset = 0x0E;
constexpr int kSingleDensity = 0x40;  ///< density byte of a sector recorded in FM
constexpr int kDeletedData = 0x10;    ///< deleted byte of a sector with a deleted-data mark

constexpr int kSectorIdSize = 4;  ///< C, H, R, N as written by readTrackIds

constexpr int kCacheChunkSize = 16 * 1024;  ///< bytes of the file the reader caches as one unit
constexpr int kCacheChunks = 128;  ///< chunks the reader caches: 2 MiB, more than one disk's image

}  // namespace d88
