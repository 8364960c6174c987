// A FAT12 volume on the current image of a D88Image: its boot record, its
// geometry, its first FAT, and its logical sectors read by sector ID.
#pragma once

#include <cstdint>
#include <ctime>

#include "long_name.h"
#include "volume_entry.h"

class D88Image;

/// The largest FAT12 volume: 4084 clusters, and 12 bits an entry for them and
/// the two reserved entries, in whole sectors of up to 1024 bytes.
constexpr std::int32_t kMaxClusters = 4084;
constexpr std::int32_t kMaxFatBytes = 6144;
/// The largest sector d88unpack reads in a FAT volume.
constexpr std::int32_t kMaxSectorSize = 1024;
/// A root directory larger than this is taken as no boot record: no floppy
/// disk format comes near it, and the walk keeps one sector of it at a time.
constexpr std::int32_t kMaxRootEntries = 4096;

/// How a FAT volume was recognised.
enum class FatSource {
  none,        ///< no FAT volume
  bootRecord,  ///< a valid boot record in the first sector
  mediaByte,   ///< no boot record; the standard geometry of the FAT's media byte
};

/// One folder being walked: where its entries are read from, one sector at a time.
struct FatLevel {
  std::uint32_t cluster;     ///< the cluster being read; 0 in the root directory
  std::int32_t sector;       ///< the logical sector in `buffer`
  std::int32_t sectorsLeft;  ///< sectors after it in this cluster (the root: in the root directory)
  std::int32_t entry;        ///< the next entry of the sector
  std::uint8_t buffer[kMaxSectorSize];
};

/// A mounted FAT12 volume, and where its walk stands. Sector numbers are
/// logical, from 0.
struct FatVolume {
  FatSource source;
  std::int32_t bytesPerSector;
  std::int32_t sizeCode;  ///< N of every sector ID: bytesPerSector = 128 << N
  std::int32_t sectorsPerCluster;
  std::int32_t sectorsPerTrack;
  std::int32_t heads;  ///< 1 or 2
  bool sideAtTrackC;   ///< one side, cylinder C at track index C (else 2 × C)
  std::int32_t media;
  std::int32_t fatStart;   ///< first sector of the first FAT
  std::int32_t rootStart;  ///< first sector of the root directory
  std::int32_t rootSectors;
  std::int32_t dataStart;  ///< first sector of cluster 2
  std::int32_t totalSectors;
  std::int32_t clusterCount;       ///< clusters 2 to clusterCount + 1 hold data
  std::uint8_t fat[kMaxFatBytes];  ///< the first FAT, zero where it could not be read
  // The walk: the folders being walked, from the root, and the clusters of
  // every folder met, so that none is walked twice.
  FatLevel levels[kMaxFolderDepth + 1];
  int depth;
  std::uint8_t folderClusters[(kMaxClusters + 2 + 7) / 8];
  // The entry whose chain passed each cluster last, to stop a chain that loops.
  std::uint32_t chainMark[kMaxClusters + 2];
  std::uint32_t chainGeneration;
  // The long-name slots met since the last entry: their units by ordinal,
  // how many the sequence has (0: none), the ordinal the next must have, and
  // the checksum they all repeat.
  std::uint16_t longUnits[kMaxLongNameSlots * kLongNameSlotUnits];
  int longSlots;
  int longNext;
  std::uint8_t longChecksum;
  // The start of the hour that the entry before had, as the local time zone
  // counts it: mktime is slow, and a disk's files mostly share an hour.
  unsigned cachedHour;
  std::time_t cachedStart;
};

/// The layout of a FAT12 volume as its boot record, or the standard geometry
/// of its media byte, gives it.
struct FatLayout {
  std::int32_t bytesPerSector, sectorsPerCluster, reservedSectors, fatCount, rootEntries;
  std::int32_t totalSectors, media, sectorsPerFat, sectorsPerTrack, heads;
};

/// The standard layout of a disk without a boot record whose FAT begins with
/// media byte `media`, of sectors of `sectorSize` bytes, its first track
/// holding `sectors` of them, as mountFatVolume takes it when no layout is
/// guessed: where one media byte names several, the one of that many sectors
/// a track. False for none.
bool standardFatLayout(std::int32_t media, std::int32_t sectorSize, std::int32_t sectors,
                       FatLayout* layout);

/// Mounts the volume of `reader`'s current image into `volume`: from a valid
/// boot record, or else from the standard geometry of a media byte of 0xF8 to
/// 0xFF, then 0xFF 0xFF, at the start of the FAT. When `guessing` (no layout
/// was asked for), that geometry must be the first track's, its sector size
/// and count, and the two copies of the FAT must be equal; and a FAT of 0xFF
/// throughout, whatever the source, is none: so a blank disk of 0xFF is none,
/// even of a geometry that the media byte 0xFF names. Returns false, with
/// `volume->source` none, when the image holds no FAT12 volume; true with its
/// walk at the start of the root directory.
bool mountFatVolume(D88Image& reader, bool guessing, FatVolume* volume);

/// The next entry of the walk: the root directory's entries, and after a
/// folder that enterFatFolder entered, that folder's entries first. Deleted
/// entries, the volume label, long-name slots, "." and ".." are passed over;
/// a first byte 0x05 stands for 0xE5. An entry after a whole sequence of
/// long-name slots (ordinals from N, flagged 0x40, down to 1, each with the
/// checksum of its short name) gets that long name in `longName`; a sequence
/// broken by a deleted or missing slot, a checksum that differs, an orphaned
/// slot or a name that is no valid UTF-16 leaves it empty. A short name with
/// no long name follows the case bits of byte 12. Folders carry their time
/// too. A folder whose chain breaks off ends there with
/// WalkStep::damagedFolder, at its depth.
WalkStep nextFatEntry(D88Image& reader, FatVolume& volume, VolumeEntry* entry);

/// Enters the folder `entry` that the walk has just given: its entries come
/// next. False when it cannot be walked: its first cluster holds no data, it
/// was met before (it contains itself or an ancestor), or it lies
/// kMaxFolderDepth deep.
bool enterFatFolder(D88Image& reader, FatVolume& volume, const VolumeEntry& entry);

/// Starts reading the bytes of file `entry`: its size.
void startFatRead(FatVolume& volume, const VolumeEntry& entry, EntryCursor* cursor);

/// Reads the next piece of the file into `dest` (kPieceSize bytes of room), a
/// whole number of clusters, following its chain; clusters that follow each
/// other on the disk are read as one run of sectors. Once the chain loops or
/// runs into a free, reserved or out-of-range cluster, or ends before the
/// size, the file ends there and the cursor is damaged. Returns the bytes
/// delivered; 0 at the end.
std::int32_t readFat(D88Image& reader, FatVolume& volume, EntryCursor* cursor, std::uint8_t* dest);

/// Reads logical sector `sector` into `dest` (bytesPerSector bytes of room).
/// Returns the bytes read: fewer than bytesPerSector when the sector is
/// missing or short.
std::int32_t readVolumeSector(D88Image& reader, const FatVolume& volume, std::int32_t sector,
                              std::uint8_t* dest);

/// Reads `count` logical sectors from `sector` on into `dest` (count ×
/// bytesPerSector bytes of room), a track's run of them at a time. A sector missing or short
/// is zeros past the bytes it gave; returns true when every sector was whole.
bool readVolumeSectors(D88Image& reader, const FatVolume& volume, std::int32_t sector,
                       std::int32_t count, std::uint8_t* dest);

/// Where logical sector `sector` lies: its track index in the image and its
/// record number.
void locateSector(const FatVolume& volume, std::int32_t sector, std::int32_t* track,
                  std::int32_t* record);

/// Reads the volume's label into `label` (12 bytes of room): the root
/// directory's label entry, else the extended boot record's (not "NO NAME"),
/// without trailing spaces. False, with "" in `label`, when it has none.
bool readFatVolumeLabel(D88Image& reader, const FatVolume& volume, char* label);

/// The entry's attributes as the long listing shows them, `drhsa` (a dash
/// for each that is not set), into `text` (6 bytes of room).
const char* fatKind(const VolumeEntry& entry, char* text);

/// Splits an entry's `stamp` (its date << 16 | its time, as stored) into its
/// fields: the year from 1980, the seconds in steps of two. False when they
/// name no time: a month outside 1 to 12, day 0 (so an entry of zeros, which
/// keeps no date), an hour past 23, a minute or a second past 59.
bool decodeFatStamp(std::uint32_t stamp, EntryStamp* fields);

/// The FAT entry of `cluster` (2 to clusterCount + 1), 12 bits.
std::uint32_t fatEntry(const FatVolume& volume, std::uint32_t cluster);

/// The first logical sector of `cluster`.
std::int32_t clusterSector(const FatVolume& volume, std::uint32_t cluster);

/// True when `cluster` is one that holds data on this volume.
bool isDataCluster(const FatVolume& volume, std::uint32_t cluster);

/// True when the FAT entry `next` ends a chain (0xFF8 and above).
constexpr bool endsChain(std::uint32_t next) { return next >= 0xFF8; }
