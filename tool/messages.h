// The messages d88unpack writes to standard error, byte for byte.
#pragma once

#include <cstdint>

#include "bounded_output.h"
#include "container.h"
#include "terminal_name.h"

/// How the messages that tell of files that cannot be opened or written are
/// written: the two historical Japanese texts in Shift-JIS or UTF-8, as
/// always; or, where the user's locale (on Windows the console's code page)
/// is UTF-8, in UTF-8 with the program's name, the file's name and the reason
/// the system gave.
enum class MessageStyle { shiftJis, utf8, detailed };

/// How the process writes its messages, decided once before any job and
/// the same for every job of the run, which points to it.
struct MessageSettings {
  bool translating = false;  ///< the user's characters are UTF-8: messages follow the locale
  bool japanese = false;     ///< where the texts are built in: the user's language is Japanese
  MessageStyle style = MessageStyle::shiftJis;
  bool maskNames = false;  ///< standard error is a terminal: names shown as it should
  Masking masking = Masking::c0;
};

/// Decides, once the locale is set from the environment, whether messages are
/// translated: where the user's characters are UTF-8 (the locale's codeset; on
/// Windows the console's code page). Else every message stays the bytes it
/// always was.
void chooseMessageLanguage(MessageSettings* settings);

/// True when chooseMessageLanguage found the user's characters UTF-8.
inline bool userLocaleIsUtf8(const MessageSettings& settings) { return settings.translating; }

/// The text of the message whose English text is `english` in the user's
/// language where `settings` translate: the catalog's (gettext on glibc,
/// LANGUAGE honoured as gettext does; on Windows the built-in Japanese texts
/// when the user's interface language is Japanese), else `english` itself.
#if defined(__GNUC__)
__attribute__((format_arg(2)))
#endif
const char*
translate(const MessageSettings& settings, const char* english);

/// Chooses the style for the rest of the run: detailed where messages are
/// translated (chooseMessageLanguage), else UTF-8 with -u (`utf8`), else
/// Shift-JIS.
void chooseMessageStyle(MessageSettings* settings, bool utf8);

/// How a report about an entry names the disk it is on, in a UTF-8 locale
/// (elsewhere the bytes stay what they always were: the path alone).
enum class DiskNaming {
  none,    ///< the file holds one image: the path alone
  folder,  ///< -s: the path begins with the disk's folder, "02/BROKEN.BIN"
  number,  ///< several images: "disk N: " before the path
};

/// Where an entry that is reported lies, and which components of the path
/// reported (its parts between slashes, from 0, the last one
/// `lastComponent`) are UTF-8 whatever -u: long names, whose C1 controls a
/// terminal is shown as '?' too.
struct EntryPlace {
  int disk;
  DiskNaming naming;
  std::uint64_t utf8Components;
  int lastComponent;
};

/// From now on the names of files and paths in messages, the image file's
/// among them, are shown as a terminal should (see maskControls and
/// maskingFor): for a standard error that is one.
void maskNamesInMessages(MessageSettings* settings, Masking shownAs);

/// Room for a name as a message shows it.
constexpr int kShownNameSize = 65536;

/// `text`, from the command line, as a message shows it: masked as the names
/// are (maskNamesInMessages), in `room` (kShownNameSize bytes) where it must be.
const char* shownInMessage(const MessageSettings& settings, const char* text, char* room);

/// What one job reports through: its output sink, the process's message
/// settings, and room for a name as a message shows it. With `prefix`, every
/// message about what the image holds (its disks, its entries, the NAME
/// operands and -d items it lacks) begins with "PREFIX: ", after
/// "d88unpack: " in the detailed style; those that name the image file or an
/// output file of its own already do not. Null, the default, changes no byte.
struct Reporter {
  OutputSink* output = nullptr;
  const MessageSettings* settings = nullptr;
  const char* prefix = nullptr;
  char shown[kShownNameSize];
};

/// "Usage: <program> [d88file]" and a newline; where messages are translated,
/// then "Try '<program> --help'." and a newline.
void reportUsage(Reporter& report, const char* programName);

/// The image file `file` cannot be opened: "ファイルをオープンできません"
/// and a newline; in the detailed style "d88unpack: FILE: " before it and
/// " (REASON)" after it, REASON the system's text for `reason` (an errno
/// value; 0 for none).
void reportOpenFailure(Reporter& report, const char* file, int reason);

/// The output file `name` cannot be written: the name, ": ", then
/// "ファイルを書き込めません" and a newline; in the detailed style with
/// "d88unpack: " before and " (REASON)" after, as for reportOpenFailure.
/// Standard output is flushed first so that the message follows its listing
/// line in a combined log.
void reportWriteFailure(Reporter& report, const char* name, int reason);

/// As reportWriteFailure, for the file or folder of an entry at `path` (its
/// place in the destination): "disk N: " before it when `place` names disks
/// by number.
void reportEntryWriteFailure(Reporter& report, EntryPlace place, const char* path, int reason);

/// FILE - with a terminal as standard input: "standard input is a terminal"
/// and a newline.
void reportStandardInputIsTerminal(Reporter& report);

/// On Windows, FILE holds wildcards that match several files: "FILE:
/// matches more than one file" and a newline.
void reportSeveralMatches(Reporter& report, const char* file);

/// FILE names a terminal: "FILE: is a terminal" and a newline.
void reportIsTerminal(Reporter& report, const char* file);

/// Read in the default layout, image N holds a volume of another that -F auto
/// reads: "disk N: holds KIND volume; -F auto reads it" (KIND "a FAT", "an
/// N88-BASIC", "a Hu-BASIC", "an F-BASIC") and a newline. Standard output is flushed first.
void reportOtherLayout(Reporter& report, int disk, const char* kind);

/// A NAME operand that matched no entry: "NAME: not found" and a newline.
/// Standard output is flushed first.
void reportNotFound(Reporter& report, const char* pattern);

/// A file whose chain broke off, or a folder that could not be walked:
/// "PATH: damaged" and a newline, PATH the entry's path on the disk named as
/// `place` says. Standard output is flushed first.
void reportDamaged(Reporter& report, EntryPlace place, const char* path);

/// Under --layout=fat or another file system, an image that holds no volume
/// of it: "disk N: no KIND volume" (KIND: FAT, N88-BASIC, Hu-BASIC, F-BASIC) and
/// a newline.
/// Standard output is flushed first.
void reportNoVolume(Reporter& report, int disk, const char* kind);

/// Under -F auto, an image that holds none of the file systems: "disk N: no
/// file system found" and a newline. Standard output is flushed first.
void reportNoFileSystem(Reporter& report, int disk);

/// The file is none of the containers the reader tells apart (NFD r0, FDI,
/// DIM, a D88 image by structure, a headerless image of a known size): "FILE:
/// not a disk image" and a newline.
void reportNotADiskImage(Reporter& report, const char* file);

/// A DIM file whose media type has no known geometry: "FILE: DIM media type
/// 0xNN not read" and a newline.
void reportUnreadDimMedia(Reporter& report, const char* file, int media);

/// An archive or compressed file in a build that reads none: "FILE:
/// archives are not read by this build" and a newline.
void reportArchivesNotRead(Reporter& report, const char* file);

/// An archive none of whose members holds a disk image: "FILE: no disk image
/// in the archive" and a newline.
void reportNoImageInArchive(Reporter& report, const char* file);

/// Why a member of an archive is not read, when that is reported.
enum class MemberRefusal {
  tooLarge,   ///< it holds more than 256 MiB
  encrypted,  ///< its data needs a password
  link,       ///< a symbolic or hard link
  archive,    ///< it is an archive or compressed file itself
};

/// The member `member` ("ARCHIVE/NAME") is not read: "MEMBER: larger than
/// 256 MiB; not read", "MEMBER: encrypted; not read", "MEMBER: a link; not
/// read" or "MEMBER: an archive in the archive; not read", and a newline.
/// Standard output is flushed first.
void reportMemberRefused(Reporter& report, const char* member, MemberRefusal why);

/// -v: a member that holds no disk image, passed over: "MEMBER: not a disk
/// image; skipped" and a newline. Standard output is flushed first.
void reportMemberSkipped(Reporter& report, const char* member);

/// The archive `file` (or its member being read) cannot be read further:
/// "FILE: damaged archive; not read further", " (REASON)" after it where the
/// library gives one, and a newline. Standard output is flushed first.
void reportArchiveDamaged(Reporter& report, const char* file, const char* reason);

/// A headerless file longer than the geometry given: "FILE: longer than its
/// geometry" and a newline.
void reportLongerThanGeometry(Reporter& report, const char* file);

/// An FDI file of more cylinders than track indices: "FILE: cylinders past
/// the 82nd are not read" and a newline.
void reportCylindersPastTheLast(Reporter& report, const char* file);

/// A container that promises sectors the file lacks: "FILE: shorter than its
/// header says" (with `geometry`, "than its geometry") and a newline.
void reportContainerCut(Reporter& report, const char* file, bool geometry);

/// An NFD table with a slot of a size code above 7: "FILE: NFD sector of size
/// code above 7; it and those after it are not read" and a newline.
void reportBadNfdSizeCode(Reporter& report, const char* file);

/// The file holds more images than the tool reads: "FILE: images after the
/// 64th are not read" and a newline.
void reportImagesPastTheLast(Reporter& report, const char* file);

/// Standard input held more than the reader can read: "FILE: only its first
/// 2 GiB are read" and a newline.
void reportInputCut(Reporter& report, const char* file);

/// Standard output is the image file itself: "FILE: input file is output
/// file" and a newline, as cat says it.
void reportInputIsOutput(Reporter& report, const char* file);

/// A -d number or range that selects no image of the file: "disk ITEM: not
/// in the file" and a newline.
void reportNotInFile(Reporter& report, const char* item, int length);

/// An entry whose name the folder rule refuses: "PATH: not written: unsafe
/// name", with "; -u reads it as a safe name" when `decodesSafely`, and a
/// newline, PATH named as for reportDamaged. Standard output is flushed first.
void reportUnsafeName(Reporter& report, EntryPlace place, const char* path, bool decodesSafely);

/// In a UTF-8 locale, a file written from disk `place.disk` over the one this
/// run wrote from disk `earlier`: "disk N: PATH replaces the file from disk M
/// (-s keeps disks apart)" and a newline. Elsewhere nothing, so that the C
/// locale keeps its bytes. Standard output is flushed first.
void reportReplacedFile(Reporter& report, EntryPlace place, const char* path, int earlier);

/// An image whose files were cut off (the run's output would pass twice the
/// bytes of the file it reads), whose container lacks some of its sectors, or
/// whose whole disk could not be read whole: "disk N: damaged" and a newline.
/// Standard output is flushed first.
void reportDiskDamaged(Reporter& report, int disk);

/// --raw on an image that is no disk of one geometry: "disk N: no uniform
/// geometry; see --sectors" and a newline. Standard output is flushed first.
void reportNoUniformGeometry(Reporter& report, int disk);

/// An entry of the folder at `path` (a folder's path with its slash, "" for
/// the root) whose path is longer than the system takes: "PATH: path too
/// long; its entries past the limit are not listed" and a newline, PATH
/// named as for reportDamaged ("." for the root). Standard output is
/// flushed first.
void reportPathTooLong(Reporter& report, EntryPlace place, const char* path);

/// The listing and messages reached their bound (see listingBound): "FILE:
/// listing cut at N bytes" and a newline, written past the bound. Standard
/// output is flushed first.
void reportListingCut(Reporter& report, const char* file, std::uint64_t bound);

/// reportListingCut as the output sink calls it (see boundListing): `reporter` a Reporter.
void reportListingCutTo(void* reporter, const char* file, std::uint64_t bound);

/// --many: a folder that cannot be searched: "FOLDER: folder cannot be read
/// (REASON)" and a newline.
void reportFolderUnread(Reporter& report, const char* folder, int reason);

/// What a --many run did, told at its end.
struct ManyTally {
  long imageFiles;    ///< image files read
  long disks;         ///< their disks read
  long filesWritten;  ///< files written into the destination
  long passedOver;    ///< files in searched folders that are no image, and other entries skipped
  long failed;        ///< image files and operands with a failure
};

/// "d88unpack: image files read: N, disks: N, files written: N, skipped: N,
/// failed: N" and a newline. Standard output is flushed first.
void reportManyTally(Reporter& report, const ManyTally& tally);
