// The file systems d88unpack reads, behind one set of plain functions: mount
// one on the current image, walk its entries, read an entry's bytes.
#pragma once

#include <cstdint>

#include "fat.h"
#include "fbasic.h"
#include "flat.h"
#include "hubasic.h"
#include "n88basic.h"
#include "volume_entry.h"

class D88Image;

enum class FileSystem { flat, fat, n88basic, hubasic, fbasic };

/// The file system mounted on the current image. Each file system's state
/// has its own room, so that nothing is allocated.
struct Volume {
  FileSystem system;
  FlatVolume flat;
  FatVolume fat;
  N88Volume n88basic;
  HuVolume hubasic;
  FBasicVolume fbasic;
};

/// Mounts `system` on `reader`'s current image into `volume`. When
/// `guessing` (no layout was asked for, as -F auto), a FAT volume with no
/// boot record must fit the disk closely (see mountFatVolume) and an F-BASIC
/// volume needs its ID sector. False when the image holds no such volume.
bool mountVolume(D88Image& reader, FileSystem system, bool guessing, Volume* volume);

/// The next step of the walk over the mounted volume's entries.
WalkStep nextEntry(D88Image& reader, Volume& volume, VolumeEntry* entry);

/// Enters the folder `entry`, which the walk has just given: its entries come
/// next. False when the file system cannot walk it (see enterFatFolder).
bool enterFolder(D88Image& reader, Volume& volume, const VolumeEntry& entry);

/// Starts reading the bytes of the file `entry`, which the walk has just given.
void startReading(Volume& volume, const VolumeEntry& entry, EntryCursor* cursor);

/// Reads the next piece of the file into `dest` (kPieceSize bytes of room).
/// Returns the bytes delivered; 0 at the end.
std::int32_t readEntry(D88Image& reader, Volume& volume, EntryCursor* cursor, std::uint8_t* dest);

/// The bytes of the mounted volume's data area, for a file system whose
/// files are chains that may share clusters; 0 for the flat layout, whose
/// files cannot multiply.
std::uint64_t volumeBytes(const Volume& volume);

/// The name of `system` as -v and --json show it: flat, fat, n88basic, hubasic, fbasic.
const char* fileSystemName(FileSystem system);

/// How the names of `system` decode with -u.
NameCharset nameCharset(FileSystem system);
