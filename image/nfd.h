// The NFD r0 container (T98-Next): a header with a table of every sector
// record, then their data in table order.
//
//   header = "T98FDDIMAGE.R0\0"[0x00] comment[0x10, 256] headerSize[0x110, 4]
//            protect[0x114] heads[0x115] ... table[0x120]
//   table  = 163 tracks x 26 slots x 16 bytes:
//            C (0xFF: empty) H R N mfm ddam status st0 st1 st2 pda reserved[5]
//   data   = at headerSize: each slot's 128 << N bytes, empty slots none
#pragma once

#include <cstdint>

#include "laid_tracks.h"

namespace nfd {

constexpr int kSignatureSize = 15;  ///< "T98FDDIMAGE.R0" and its zero byte
constexpr int kCommentOffset = 0x10;
constexpr int kCommentSize = 256;
constexpr int kHeaderSizeOffset = 0x110;
constexpr int kProtectOffset = 0x114;
constexpr int kHeadsOffset = 0x115;
constexpr int kTableOffset = 0x120;
constexpr int kTracks = 163;
constexpr int kSlots = 26;
constexpr int kSlotSize = 16;
constexpr int kTableEnd = kTableOffset + kTracks * kSlots * kSlotSize;  ///< 0x10A00
constexpr int kEmptySlot = 0xFF;
constexpr int kMaxSizeCode = 7;

/// True when the file's first bytes `head` (`available` of them) begin with
/// the signature.
bool isNfd(const std::uint8_t* head, std::int32_t available);

/// Lays out the disk of the NFD file whose first kTableEnd bytes are `head`
/// (zeros past the file's end). Records keep their own ID, density, deleted
/// mark and status (any error is D88's 0xB0). A slot with a size code above
/// 7 leaves it and every later slot unread, whose data cannot be placed; so
/// does the file's end within the table.
void layOutNfd(const std::uint8_t* head, std::uint64_t fileSize, laid::Layout* layout);

}  // namespace nfd
