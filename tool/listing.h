// What d88unpack prints on standard output about images and entries: the
// fixed-width listing, the -v line and the --json lines.
#pragma once

#include <cstdint>

#include "bounded_output.h"
#include "digest.h"
#include "disk_shape.h"
#include "extraction.h"
#include "json.h"
#include "json_line.h"
#include "sector_map.h"
#include "terminal_name.h"
#include "track_summary.h"
#include "volume.h"

/// One entry as the listing shows it.
struct ListedEntry {
  int disk;          ///< the image's number in the file, from 1
  int entry;         ///< the entry's number in directory order, from 1
  const char* name;  ///< as shown: the bytes, or decoded with -u
  int columns;       ///< display columns of `name`
  /// An entry named by its long name: its short name as shown; else null.
  const char* shortName;
  /// Bit k: component k of `name` (0 in the root) is a long name, UTF-8
  /// whatever -u; `depth` is the entry's own component.
  std::uint64_t utf8Components;
  int depth;
  const std::uint8_t* nameBytes;  ///< the entry's name bytes as stored
  int nameByteCount;
  int attributes;
  std::int32_t track, sector;
  std::uint32_t size;
  bool folder;           ///< a folder, listed with a trailing slash
  bool damaged;          ///< its chain broke off, or its folder was not walked whole
  const char* textName;  ///< --text: the path its listing or text is written as; null for none
  /// The entry as its file system gave it, which renders its own kind and
  /// --json members, and its date and time; null for none of them.
  FileSystem system;
  const VolumeEntry* source;
  /// --checksum: the run's digests, `ready` when they are this entry's
  /// bytes; null without it.
  const Digests* digests;
};

/// The current image, as -v and --json describe it.
struct ListedDisk {
  int disk;
  std::int32_t offset;
  std::uint32_t size;
  std::int32_t media;
  bool writeProtected;
  const char* name;       ///< as shown: the bytes, or decoded with -u
  const char* layout;     ///< the file system's name, or "none"
  const char* container;  ///< d88, fdi, nfd, dim, raw
  // --json only: what -L tells of the disk besides.
  DiskShape shape;    ///< its geometry, as -L measures it
  bool labelled;      ///< its file system keeps a label: it gives "label"
  const char* label;  ///< that volume's label as shown; null for none
  /// --checksum: the run's digests, `ready` when they are this disk's raw
  /// image's; null without it.
  const Digests* digests;
};

/// Room for a listing line: the longest path, its padding and the fields.
constexpr int kEntryLineSize = kMaxEntryPathSize + 12 + 48;

/// "NAME  TRACK:tt SECTOR:ss SIZE:zzzz" and a newline, as printf's
/// "%s%*s  TRACK:%02x SECTOR:%02x SIZE:%04x\n" writes it with the name padded
/// to 12 display columns, into `line` (kEntryLineSize bytes of room, no NUL).
/// Returns its length.
int formatEntryLine(const ListedEntry& entry, char* line);

/// Room for the longest line of the sector map: 71 bytes of fields, 29 of
/// marks and the newline.
constexpr int kSectorLineSize = 101;

/// The --sectors line of record `mapped` of image number `disk`, as printf's
/// "DISK:%02d TRACK:%02x C:%02x H:%02x R:%02x N:%02x LENGTH:%04x %-3s %-7s
/// STATUS:%02x" writes it (density MFM or FM, deleted or normal), then " !id",
/// " !length", " !deleted", " !status" for its oddities and a newline, into
/// `line` (kSectorLineSize bytes of room, no NUL). Returns its length.
int formatSectorLine(const MappedRecord& mapped, int disk, char* line);

/// Room for the longest --tracks line: the fields, every group (at most 16
/// bytes and ", " each) and the four marks with their counts.
constexpr int kTrackLineSize = 64 + kMaxTrackGroups * 18 + 4 * 20;

/// The --tracks line of `summary` on image number `disk`: "DISK:dd TRACK:tt
/// RECORDS:n" (the track index in hexadecimal, the count in decimal), then
/// each group as " 16x256 MFM" (records x bytes, density; the size code as
/// "N:xx" above 7), the groups after the first led by a comma, then " !id
/// N", " !length N", " !deleted N", " !status N" for each mark its records
/// carry, and a newline, into `line` (kTrackLineSize bytes of room, no NUL).
/// Returns its length.
int formatTrackLine(const TrackSummary& summary, int disk, char* line);

/// The longest image file's path that --json names in its objects: as long as
/// a path the system opens.
constexpr int kMaxListedFilePath = 4095;

/// Room for every --checksum member: its name, its quoted hex and ", ".
constexpr int kDigestMembersSize = kDigestAlgorithmCount * (12 + kDigestHexSize + 4);

/// A job's listing on standard output: how it shows names, and the room its
/// lines are built in.
struct ListingSink {
  OutputSink* output = nullptr;  ///< the job's: where the listing is written, within its bound
  bool maskNames = false;        ///< names, and JSON strings, shown as a terminal should
  Masking masking = Masking::c0;
  /// --many: the members that lead each --json object, `"file": "PATH", `
  /// and `"member": "NAME", ` (see nameListedFile); empty otherwise.
  char fileMembers[2 * jsonSize(kMaxListedFilePath) + 32] = "";
  char line[kEntryLineSize];
  /// Room for a --json line: an entry's quoted path, short name and name
  /// as text (with its ".txt"), decoded with -u, its file system's members
  /// and the fixed ones at their widest; or a disk's line, far shorter.
  char json[jsonSize(kMaxEntryPathSize) + jsonSize(3 * kMaxComponentSize) +
            jsonSize(kMaxEntryPathSize + 4) + kMaxJsonFieldsSize + 512 + kDigestMembersSize];
};

/// From now on `sink` shows names as a terminal should (see maskControls
/// and maskingFor): for a standard output that is one.
void listForTerminal(ListingSink& sink, Masking shownAs);

/// Whether listForTerminal was called on `sink`, and its masking.
bool listsForTerminal(const ListingSink& sink, Masking* shownAs);

/// From now on each --json object of `sink` begins with "file": `file`, and
/// "member": `member` unless it is null; a null `file` names none.
void nameListedFile(ListingSink& sink, const char* file, const char* member, bool utf8);

/// Writes the --json line `line` of `length` bytes on standard output, the
/// members of nameListedFile after its opening brace.
void writeJsonLine(const ListingSink& sink, const char* line, std::size_t length);

/// Prints the line of formatEntryLine on standard output.
void printEntryLine(ListingSink& sink, const ListedEntry& entry);

/// "DISK:nn OFFSET:oooooooo SIZE:zzzzzzzz MEDIA:m PROTECTED:yes|no LAYOUT:l NAME:name",
/// with "CONTAINER:c " before NAME for a container other than D88.
void printDiskLine(const ListingSink& sink, const ListedDisk& disk);

/// {"disk": N, "offset": ..., "name": ..., "media": ..., "mediaByte": ...,
///  "writeProtected": ..., "size": ..., "layout": ..., "container": ...,
///  "geometry": "CxHxSxBYTES" (null for a disk of no tracks), then
///  "track0Geometry": "SxBYTES" where track 0's shape differs, and where
///  the file system keeps labels (FAT) "label": its label (null for none),
///  then with --checksum a member for each algorithm (see jsonDigests)},
///  one line, the geometry as -L gives it. Strings are UTF-8 with `utf8`,
///  else their bytes of 0x80 and above as \u00XX.
void printDiskJson(ListingSink& sink, const ListedDisk& disk, bool utf8);

/// {"disk": N, "entry": J, "name": ..., ("shortName": ..., for an entry named
///  by its long name), "nameBytes": "<2 hex digits a byte>",
///  "attributes": ..., "track": ..., "sector": ..., "size": ..., "type": "file" |
///  "folder", "damaged": ..., "result": ...}; a Hu-BASIC file also gives
///  "loadAddress", "execAddress" and "mode" before "type"; an F-BASIC file
///  "kind" ("basic", "data", "machine"; null for another type byte), "ascii"
///  and "random", and where its frame fits "loadAddress", "execAddress" and
///  "dataLength".
///  An entry written as text (--text) gives "text": true and "textName"
///  before "result". A FAT entry ends with "modified": its date and time as
///  stored, "YYYY-MM-DDTHH:MM:SS" (null where that is no valid time).
///  With --checksum, last, a member for each algorithm (see jsonDigests).
void printEntryJson(ListingSink& sink, const ListedEntry& entry, Extraction result, bool utf8);

/// With `digests`, a member named by each of its algorithms, in the order
/// given: its lower-case hex where the digests are ready, else null.
void jsonDigests(JsonLine* line, const Digests* digests);

/// The media byte by the name the header's makers give it (2D, 2DD, 2HD, 1D,
/// 1DD), any other value as 0x and two hexadecimal digits in `hex`.
const char* mediaName(std::int32_t media, char (&hex)[8]);

/// The name of `result` in --json: written, notRead, unsafeName, kept,
/// writeFailed, listed, notWritten, tested.
const char* resultName(Extraction result);
