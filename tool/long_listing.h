// The long listing (-L), for people: a line about each disk, then one line an
// entry with its size in decimal, its date, its kind and its whole path, then
// the disk's totals.
#pragma once

#include <cstdint>

#include "disk_shape.h"
#include "listing.h"
#include "volume.h"

/// What the disk's line names.
struct LongDisk {
  int disk;               ///< its number in the file, from 1
  const char* name;       ///< the header's name: the bytes, or decoded with -u
  const char* container;  ///< the file's format: D88, FDI, NFD, DIM, headerless
  std::int32_t media;
  DiskShape shape;
  const char* layout;  ///< the file system's name, or "none"
  const char* label;   ///< a FAT volume's label; null for none
};

/// Room for an entry's long line: the size, date and kind columns, the
/// checksum's, the path and a newline.
constexpr int kLongLineSize = kMaxEntryPathSize + 48 + kDigestHexSize + 2;

/// `Disk N "NAME": CONTAINER, MEDIA, CxHxSxBYTES[ (track 0 SxBYTES)], LAYOUT[,
/// label "LABEL"]` and a newline, into `line` (room for 160 bytes and the
/// name's and label's). A blank disk's geometry is "no tracks". Returns its length.
int formatLongDiskLine(const LongDisk& disk, char* line, int capacity);

/// The entry's kind as the long listing shows it, as its file system's row
/// says (fatKind, n88BasicKind, huBasicKind, fBasicKind); `-` where the
/// layout says none. `text` has room for 8 bytes.
const char* entryKind(FileSystem system, const ListedEntry& entry, char* text);

/// The entry's line, as printf's "%9lu  %-16s  %-5s  %s\n" writes its size,
/// its date and time ("YYYY-MM-DD HH:MM", `-` where there is none), its kind
/// and its path, into `line` (kLongLineSize bytes of room). With --checksum
/// (`entry.digests`), the first algorithm's digest comes before the path,
/// padded to its width, `-` where the entry has none (a folder, a file not
/// read whole). Returns its length.
int formatLongEntryLine(const ListedEntry& entry, const char* kind, char* line);

/// "N files, M bytes" (singular for one) and a newline, into `line` (64 bytes of room).
int formatLongTotal(std::int32_t files, std::uint64_t bytes, char* line);

/// What the long listing of a job holds: its totals and the room its lines
/// are built in.
struct LongListing {
  bool diskPrinted = false;
  std::int32_t totalFiles = 0;
  std::uint64_t totalBytes = 0;
  char diskLine[256 + 2 * 64];
  char entryLine[kLongLineSize];
};

/// Prints the disk's line, after an empty line when a disk came before, and
/// starts its totals; names masked as `sink` shows them.
void printLongDiskLine(LongListing& listing, const ListingSink& sink, const LongDisk& disk);

/// Prints the entry's line and counts a file into the totals.
void printLongEntryLine(LongListing& listing, const ListingSink& sink, FileSystem system,
                        const ListedEntry& entry);

/// Prints the totals of the disk whose line came last.
void printLongTotal(const LongListing& listing, const ListingSink& sink);
