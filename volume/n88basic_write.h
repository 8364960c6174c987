// The N88-BASIC writer: blank disks as the PC-8801's and PC-9801's Disk
// BASIC formats them, and files added to and deleted from a volume held in a
// sector store. Each change writes only the sectors it needs: the file's,
// the three FAT copies and the directory sector of its entry.
#pragma once

#include <cstdint>

#include "stored_file.h"
#include "volume_write.h"

/// The media --media names: 2d, 1d, 2dd, 2hd.
extern const writing::Media kN88BasicMedia[];
extern const int kN88BasicMediaCount;

/// Replaces the records of `store` (its name and protection kept) with a
/// blank volume on `media`: every sector 0xFF, the ID sector 00 then 0xFF,
/// the three FAT copies the system track's clusters 0xFE and every other
/// 0xFF (the boot track is not reserved). `label` is not used. False when
/// `media` is not one of kN88BasicMedia's geometries, or the store is full.
bool formatN88Basic(store::SectorStore* store, const writing::Media& media, const char* label);

/// Adds `file` (its name as encodeN88BasicName gives it) to the volume of
/// `store`, replacing a file of that name when `replace`. Its clusters are
/// the free ones nearest the system track; its last sector is zeros past its
/// bytes. Kinds: binary (attribute 0x01; with load, the 4-byte header of the
/// start and the address past the last byte is written before its bytes),
/// program (0x80), ascii (0x00, stored with CR LF line ends and an end mark
/// 0x1A). notAllowed for an execution address, a load address on another
/// kind, or bytes that would run past 0xFFFF.
writing::Outcome addN88Basic(store::SectorStore* store, const writing::NewFile& file, bool replace);

/// The bytes addN88Basic stores `file` as: its header, its text's CR LF and
/// end mark; notAllowed where addN88Basic refuses its kind or addresses.
writing::Status storedN88BasicFile(const writing::NewFile& file, writing::StoredFile* stored);

/// Deletes the file `name` (`length` bytes, as encodeN88BasicName gives it):
/// its entry's first byte 0x00, its clusters free.
writing::Outcome deleteN88Basic(store::SectorStore* store, const std::uint8_t* name, int length);

/// A name as N88-BASIC stores it: 6.3, JIS X 0201 (see encodeJisName).
writing::Status encodeN88BasicName(const char* utf8, std::uint8_t* out, int* length);
