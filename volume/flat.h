// The flat layout: one root directory of contiguous files on a two-sided disk
// of 9 sectors of 512 bytes per track, the directory in the 7 sectors from
// sector 8 of track 0.
#pragma once

#include <cstdint>

#include "volume_entry.h"

class D88Image;

/// The directory of the current image, and where its walk stands.
struct FlatVolume {
  /// Room for twice the directory, so that the scan always meets a zero entry.
  std::uint8_t directory[2 * 3584];
  int next;              ///< offset of the next entry
  bool whole;            ///< every byte of the directory was read
  std::int32_t sectors;  ///< the disk's logical sectors: up to the end of its last track
};

/// Reads the directory of `reader`'s current image. Every image is a flat
/// volume: a directory that cannot be read is zeros and ends at once.
bool mountFlat(D88Image& reader, FlatVolume* volume);

/// True when the mounted image holds the directory: its seven sectors are
/// all there and whole, not all one byte value (as a blank disk is, 0xE5,
/// 0x00 or 0xFF throughout), and it gives at least one entry, each of them
/// plausible (see plausibleFlatEntry), so that another layout's sectors or
/// random bytes are not taken for one.
bool holdsFlatDirectory(const FlatVolume& volume);

/// True when the 32 bytes `raw` of a directory entry in use make sense on a
/// disk of `sectors` logical sectors: its 11 name bytes are printable (ASCII
/// 0x20 to 0x7E, half-width katakana 0xA1 to 0xDF, or a Shift-JIS pair of
/// two bytes), and its file starts within the disk and ends there.
bool plausibleFlatEntry(const std::uint8_t* raw, std::int32_t sectors);

/// The next entry, up to the first whose first byte is 0; every entry before
/// it is given, whatever its bytes. Sets every field of `entry`.
WalkStep nextFlatEntry(FlatVolume& volume, VolumeEntry* entry);

/// Starts reading the bytes of `entry`.
void startFlatRead(const VolumeEntry& entry, EntryCursor* cursor);

/// Reads the whole file into `dest` (kPieceSize bytes of room) in one piece:
/// its run of sectors, every byte the image delivered kept and zeros past
/// them, the cursor damaged when the run broke off. Returns its size; 0 with
/// `nothing` set when its size is 0 or its first sector delivers no byte
/// (then damaged too).
std::int32_t readFlat(D88Image& reader, EntryCursor* cursor, std::uint8_t* dest);
