// The F-BASIC writer: blank 2D disks as the FM-7's Disk BASIC formats them,
// and files added to and deleted from a volume held in a sector store. Each
// change writes only the sectors it needs: the file's, the FAT sector and
// the directory sector of its entry.
#pragma once

#include <cstdint>

#include "stored_file.h"
#include "volume_write.h"

/// The media --media names: 2d.
extern const writing::Media kFBasicMedia[];
extern const int kFBasicMediaCount;

/// Replaces the records of `store` (its name and protection kept) with a
/// blank data disk on `media`: every sector 0xFF (the directory's too, its
/// entries never used), side 1's records R 1 to 16, the ID sector (cylinder
/// 0, sector 3) 53 20 20 01 01 then 0xFF, the FAT sector 00 FF FF FF FF then
/// 0xFF, every cluster free. `label` is not used. False when `media` is not
/// the 2D geometry, or the store is full.
bool formatFBasic(store::SectorStore* store, const writing::Media& media, const char* label);

/// Adds `file` (its name as encodeFBasicName gives it) to the volume of
/// `store`, replacing a file of that name when `replace`. Its clusters are
/// the lowest free ones, nearest the system's cylinder 1; its last sector is
/// zeros past its bytes. Types: program 0 (kind program), data 1 as ASCII
/// (kind ascii: 0xFF at byte 12, CR LF line ends and an end mark 0x1A),
/// machine language 2 (kind binary; with a load address, framed as the
/// reader reads the frame: 00, its length, its load address, its bytes, FF
/// 00 00 and its execution address, which is the load address when only
/// that is given). notAllowed for an address on another kind, an execution
/// address alone, or a frame whose bytes would run past 0xFFFF.
writing::Outcome addFBasic(store::SectorStore* store, const writing::NewFile& file, bool replace);

/// The bytes addFBasic stores `file` as: its machine-language frame, its
/// text's CR LF and end mark; notAllowed where addFBasic refuses it.
writing::Status storedFBasicFile(const writing::NewFile& file, writing::StoredFile* stored);

/// Deletes the file `name` (`length` bytes, as encodeFBasicName gives it):
/// its entry's first byte 0x00, its clusters free.
writing::Outcome deleteFBasic(store::SectorStore* store, const std::uint8_t* name, int length);

/// A name as F-BASIC stores it: 8 bytes without an extension (a dot is a
/// character of the name), JIS X 0201 (see encodeJisName).
writing::Status encodeFBasicName(const char* utf8, std::uint8_t* out, int* length);
