// F-BASIC volumes: the Disk BASIC of Fujitsu's FM-7, FM-77 and FM-8, on 2D
// disks (40 cylinders, two sides of 16 sectors of 256 bytes). A FAT of one
// byte a cluster of 8 sectors and a directory of 32-byte entries, both on
// cylinder 1.
#pragma once

#include <cstdint>

#include "volume_entry.h"

class D88Image;

constexpr int kFBasicSectorSize = 256;
constexpr int kFBasicClusters = 152;
/// Cylinder 1's logical sectors 4 to 32.
constexpr int kFBasicDirectorySectors = 29;

/// A mounted F-BASIC volume, and where its walk stands.
struct FBasicVolume {
  std::uint8_t fat[kFBasicSectorSize];  ///< the FAT sector: a header, then a byte a cluster
  std::uint8_t directory[kFBasicDirectorySectors * kFBasicSectorSize];
  int next;  ///< offset of the next entry
};

/// True when the FAT sector `fat` is valid, as mount asks of it.
bool isValidFBasicFat(const std::uint8_t* fat);

/// Mounts the F-BASIC volume of `reader`'s current image: a 2D disk (media
/// byte 0x00) whose FAT sector is whole and valid (every cluster's byte a
/// next cluster, a last-cluster mark, reserved or free). With `needId` the
/// ID sector (cylinder 0, sector 3) must also begin with "SYS" or "S  ", so
/// that -F auto takes no other disk for one. False when there is none.
bool mountFBasic(D88Image& reader, bool needId, FBasicVolume* volume);

/// The next used entry of the directory: every slot is looked at, those whose
/// first byte is 0x00 or 0xFF are passed over. The entry's size is that of its
/// chain, its sectors × 256; a chain that breaks off (a cluster free,
/// reserved, out of range or met before) ends before the cluster that breaks
/// it and makes the entry damaged. A machine-language file framed within its
/// bytes gives its addresses and data length.
WalkStep nextFBasicEntry(D88Image& reader, FBasicVolume& volume, VolumeEntry* entry);

/// The bytes of all the volume's clusters.
std::uint64_t fBasicBytes();

/// The entry's kind as the long listing shows it, from its type: `bas`,
/// `asc` for a BASIC program kept as text, `dat`, `bin`, else 0x and its
/// byte, into `text` (8 bytes of room).
const char* fBasicKind(const VolumeEntry& entry, char* text);

/// Its --json members: "kind" ("basic", "data", "machine"; null for another
/// type byte), "ascii" and "random", and where its frame fits
/// "loadAddress", "execAddress" and "dataLength".
void fBasicJsonFields(const VolumeEntry& entry, char* out);

/// What --text makes of the entry: an ASCII file (its flag set, whatever its
/// type) plain text; nothing of any other, a tokenized program included, for
/// no F-BASIC token table is known.
TextKind fBasicTextKind(const VolumeEntry& entry);

/// Starts reading the bytes of `entry`.
void startFBasicRead(const VolumeEntry& entry, EntryCursor* cursor);

/// Reads the next piece of the file into `dest` (kPieceSize bytes of room),
/// whole clusters of its chain but for the last; a sector missing or short
/// gives zeros past what it holds. Returns the bytes delivered; 0 at the end.
std::int32_t readFBasic(D88Image& reader, const FBasicVolume& volume, EntryCursor* cursor,
                        std::uint8_t* dest);
