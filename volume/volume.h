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

/// The file systems of the registry (kFileSystems, in volume.cpp), by their
/// row; `automatic` is none of them: -F auto, the first of the registry's
/// order that the image holds.
enum class FileSystem { flat, fat, n88basic, hubasic, fbasic, automatic };
constexpr int kFileSystemCount = static_cast<int>(FileSystem::automatic);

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

/// One file system, as the tool sees it: a row of plain data and plain
/// functions, as a format table is. Adding a file system is its module, its
/// FileSystem value and its row.
struct FileSystemRow {
  FileSystem system;
  const char* name;   ///< what -F takes (in any case), -v and --json show
  const char* title;  ///< how "no TITLE volume" names it
  const char* help;   ///< what -F's help says it reads
  /// How -F auto's help says a guess of it proves itself, after its name;
  /// null where nothing is said.
  const char* guessNote;
  /// Its place in the order -F auto tries, from 1; the flat layout, which
  /// every image is, comes last.
  int autoOrder;
  NameCharset charset;  ///< how its names decode with -u
  /// Mounts it on the current image; with `guessing` (-F auto, and the hint
  /// of the default layout) it must prove itself more.
  bool (*mount)(D88Image& reader, bool guessing, Volume* volume);
  WalkStep (*next)(D88Image& reader, Volume& volume, VolumeEntry* entry);
  /// Null where it has no folders to walk.
  bool (*enterFolder)(D88Image& reader, Volume& volume, const VolumeEntry& entry);
  void (*startReading)(Volume& volume, const VolumeEntry& entry, EntryCursor* cursor);
  std::int32_t (*read)(D88Image& reader, Volume& volume, EntryCursor* cursor, std::uint8_t* dest);
  /// The bytes of its data area where files are chains that may share
  /// clusters; 0 where files cannot multiply.
  std::uint64_t (*bytes)(const Volume& volume);
  /// The entry's kind in the long listing (-L), into `text` (8 bytes of
  /// room) or a constant.
  const char* (*kind)(const VolumeEntry& entry, char* text);
  /// Its own --json members of the entry, each `"key": value, `, into `out`
  /// (kMaxJsonFieldsSize bytes of room, NUL-terminated); null for none. They
  /// are numbers, truth values and fixed words: nothing needs quoting.
  void (*jsonFields)(const VolumeEntry& entry, char* out);
  /// What --text makes of the entry, from its attribute (or mode) byte or
  /// its file system's own fields; null where it makes nothing.
  TextKind (*textKind)(const VolumeEntry& entry);
  /// Reads the volume's label into `label` (12 bytes of room), false for
  /// none; null where the file system keeps no label (-L and --json name none).
  bool (*readLabel)(D88Image& reader, const Volume& volume, char* label);
};

/// The row of `system` (not automatic).
const FileSystemRow& fileSystemRow(FileSystem system);

/// The row at `place` (1 to kFileSystemCount) of the -F auto order.
const FileSystemRow& fileSystemInAutoOrder(int place);

/// The file system that `name` names in any case of its ASCII letters, "auto"
/// for automatic; false for none.
bool fileSystemNamed(const char* name, FileSystem* system);

/// Mounts `system` on `reader`'s current image into `volume`. When
/// `guessing` (no layout was asked for, as -F auto), a FAT volume with no
/// boot record must fit the disk closely (see mountFatVolume), an F-BASIC
/// volume needs its ID sector and the flat layout its directory (see
/// holdsFlatDirectory). False when the image holds no such volume.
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
