// The writer of FAT12 volumes: blank disks as mformat makes them for each
// media, and files and folders put in or taken out as mtools does, with
// short names in code page 932 and VFAT long names with their short alias.
// Every function works on a sector store and writes only the sectors its
// change needs: the data clusters, the directory's sectors and the FATs. A
// change that fails may leave part of it in the store (a folder made on the
// way): the caller drops the store then, as d88pack writes nothing.
#pragma once

#include <cstdint>

#include "sector_store.h"
#include "volume_write.h"

/// The media --media names for FAT, in KB as mformat names them: 160, 180,
/// 320, 360, 640, 720, 1200, 1232 (77 × 2 × 8 × 1024) and 1440.
extern const writing::Media kFatMedias[];
extern const int kFatMediaCount;

/// The most bytes of a stored FAT path: its components, in UTF-8, between slashes.
constexpr int kMaxFatPathSize = 1024;

/// Lays the tracks of `media` (one of kFatMedias) into `store`, which holds
/// no record yet, and formats them as mformat does: the boot record and its
/// BIOS parameter block, two FATs, an empty root directory, zeros elsewhere.
/// `label` (null or "" for none) goes in the boot record and, as mformat puts
/// it, in the root directory. False when the media is none of FAT's or the
/// label cannot be stored (see encodeFatLabel).
bool formatFat(store::SectorStore* store, const writing::Media& media, const char* label);

/// Puts `file` on the volume: its name a path that encodeFatName gave, its
/// folders made where they are missing (with the file's time). An existing
/// entry of that name (long or short, ASCII letters in either case) is
/// replaced when `replace`, else the outcome is `exists`. Clusters are taken
/// from the first free on, as mtools takes them; the entries go in the first
/// run of free slots of the folder, a folder growing by a cluster when it has
/// none. noRoom gives the bytes of the file's clusters and those free (0 free
/// where the root directory has no entry left).
writing::Outcome addFat(store::SectorStore* store, const writing::NewFile& file, bool replace);

/// Makes the folder `name` (a path as encodeFatName gives it) with
/// modification time `modified` (seconds since 1970; -1: now), its missing
/// parents too. A folder already there is kept as it is: done.
writing::Outcome addFatFolder(store::SectorStore* store, const std::uint8_t* name, int length,
                              std::int64_t modified);

/// Removes the file or empty folder `name` (a path as encodeFatName gives
/// it): its entries marked deleted, its clusters freed. notFound when there
/// is none; notAllowed for a folder that holds entries.
writing::Outcome deleteFat(store::SectorStore* store, const std::uint8_t* name, int length);

/// True when the volume can be changed without losing a file: it loads as
/// addFat and deleteFat load it, and no two of its files and folders share a
/// cluster, so that freeing one's chain frees no other's. The writers trust
/// a volume they made; d88pack asks this once of a disk that it is to change.
bool fatClustersHeldOnce(store::SectorStore* store);

/// Checks the path `utf8` (components between slashes) and writes it into
/// `out` (kMaxFatPathSize bytes of room), its length in `*length`: each
/// component a long name of at most 255 UTF-16 units, without a character
/// that no FAT name may hold (control characters, " * : < > ? \ |), not "."
/// or "..", not ending in a dot or a space. The short alias is made when the
/// file is added, as it depends on the folder's other names.
writing::Status encodeFatName(const char* utf8, std::uint8_t* out, int* length);
