// The Hu-BASIC writer: blank disks as the X1's Disk BASIC formats them, and
// files added to and deleted from a volume held in a sector store. Each
// change writes only the sectors it needs: the file's, the FAT's and the
// directory sector of its entry.
#pragma once

#include <cstdint>

#include "stored_file.h"
#include "volume_write.h"

/// The media --media names: 2d, 2hd.
extern const writing::Media kHuBasicMedia[];
extern const int kHuBasicMediaCount;

/// Replaces the records of `store` (its name and protection kept) with a
/// blank volume on `media`: every sector 0x00, the directory 0xFF
/// throughout, the FAT and directory's clusters a chain of their own (0 → 1
/// on 2D, 0 → 1 → 2 on 2HD, its last 0x8F), every other cluster free (0x00)
/// and the FAT's bytes past the clusters 0x8F. `label` is not used. False
/// when `media` is not one of kHuBasicMedia's geometries, or the store is full.
bool formatHuBasic(store::SectorStore* store, const writing::Media& media, const char* label);

/// Adds `file` (its name as encodeHuBasicName gives it) to the volume of
/// `store`, replacing a file of that name when `replace`. Its clusters are
/// the lowest free ones, nearest the system's (on 2HD never cluster 128: a
/// link to it would read as free); its size is kept in its entry,
/// so that it holds at most 65,535 bytes (more is noRoom, with free at most
/// 65,535). Modes: binary 0x01 (load and execution addresses in its entry;
/// the execution address is the load address when only that is given),
/// program 0x02, ascii 0x04 (CR LF line ends, no end mark: the size ends
/// it). notAllowed for an address on a kind other than binary.
writing::Outcome addHuBasic(store::SectorStore* store, const writing::NewFile& file, bool replace);

/// The bytes addHuBasic stores `file` as: an ascii kind's text with CR LF
/// line ends; notAllowed for an address on a kind other than binary.
writing::Status storedHuBasicFile(const writing::NewFile& file, writing::StoredFile* stored);

/// Deletes the file `name` (`length` bytes, as encodeHuBasicName gives it):
/// its entry's mode 0x00, its clusters free.
writing::Outcome deleteHuBasic(store::SectorStore* store, const std::uint8_t* name, int length);

/// A name as Hu-BASIC stores it: 13.3, JIS X 0201 (see encodeJisName).
writing::Status encodeHuBasicName(const char* utf8, std::uint8_t* out, int* length);
