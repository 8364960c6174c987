// What every file system gives the tool's walk: its entries one at a time, in
// directory order, and each entry's bytes one piece at a time.
#pragma once

#include <cstdint>
#include <ctime>

/// Folders nest at most this deep below the root: no real disk goes deeper.
constexpr int kMaxFolderDepth = 32;
/// Room for the longest stored name with a NUL: Hu-BASIC's 13 + "." + 3.
constexpr int kMaxComponentSize = 18;
/// The most name bytes an entry stores (Hu-BASIC's name and extension).
constexpr int kMaxNameBytes = 16;
/// The most UTF-16 units a FAT long name holds, and room for it in UTF-8
/// with a NUL: no unit takes more than three bytes (a pair of surrogates,
/// two units, takes four).
constexpr int kMaxLongNameUnits = 255;
constexpr int kMaxLongNameSize = 3 * kMaxLongNameUnits + 1;
/// The bytes of an entry that one read delivers at most: a whole number of
/// the largest cluster, and more than the largest flat file.
constexpr std::int32_t kPieceSize = 128 * 1024;

/// How the names of a file system decode with -u.
enum class NameCharset {
  shiftJis,  ///< code page 932: MS-DOS, MSX-DOS and the flat layout
  jisX0201,  ///< one byte a character: ASCII and half-width katakana (the 8-bit machines)
};

/// What --text makes of a file.
enum class TextKind {
  none,        ///< written as stored
  n88Program,  ///< a tokenized N88-BASIC program: its listing
  huProgram,   ///< a tokenized Hu-BASIC program: its listing
  plainText,   ///< an ASCII file: up to the first 0x1A, CR LF as LF
};

/// The most bytes a file system's --json members of one entry take.
constexpr int kMaxJsonFieldsSize = 160;

/// What one step of a walk found.
enum class WalkStep {
  entry,          ///< an entry, in directory order
  damagedFolder,  ///< the folder at the entry's depth could not be walked whole
  end,            ///< no entry is left
};

/// A date and time as the disk stores it: local time, no zone.
struct EntryStamp {
  int year, month, day;
  int hour, minute, second;
};

/// One directory entry, as a file system's walk gives it.
struct VolumeEntry {
  int depth;                     ///< 0 in the root; a folder's entries are one deeper
  char name[kMaxComponentSize];  ///< its name as stored, NUL-terminated
  /// A FAT entry's long name in UTF-8, NUL-terminated; empty when it has none.
  char longName[kMaxLongNameSize];
  std::uint8_t nameBytes[kMaxNameBytes];  ///< the name bytes as the directory stores them
  int nameByteCount;
  int attributes;  ///< the entry's attribute (or mode) byte
  bool folder;
  bool walkable;               ///< a folder the walk may enter (enterFolder)
  std::int32_t track, sector;  ///< where its data starts: track index and R; 0, 0 for none
  std::uint32_t size;          ///< its size as listed
  std::time_t time;            ///< its modification time; -1 when the disk stores none
  /// Its file system keeps a date and time (FAT): `stamp`, decoded, when
  /// `stampValid`; else the stored one names no time.
  bool stamped;
  bool stampValid;
  EntryStamp stamp;
  bool damaged;  ///< its structure is broken before any byte is read
  /// Hu-BASIC: its load and execution addresses; F-BASIC: those of its frame.
  std::uint16_t loadAddress, execAddress;
  bool ascii, random;  ///< F-BASIC: stored as ASCII text; opened for random access
  bool hasFrame;       ///< an F-BASIC machine-language file framed within its bytes: its load
                       ///< and execution addresses (above) and the length of its data
  std::uint16_t dataLength;
  std::uint32_t start;   ///< where its bytes start, in the file system's own terms
  std::uint32_t length;  ///< the bytes its structure holds for it, at most `size`
};

/// Where the reading of one entry's bytes stands.
struct EntryCursor {
  std::uint32_t next;  ///< the file system's position: a sector or a cluster
  std::uint32_t left;  ///< bytes still to read from the disk
  bool damaged;        ///< a byte could not be read, or the chain broke off
  bool nothing;        ///< nothing at all could be read: no file is made for it
};
