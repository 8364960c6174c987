#include "messages.h"

#if D88_GETTEXT
#include <libintl.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bounded_output.h"
#include "host/host.h"
#include "terminal_name.h"

namespace {

// Kept as bytes so that the compiler's source and execution encodings never
// touch them: these are the texts users' scripts see, in Shift-JIS (code page
// 932) as they have always been, and in UTF-8 for -u.
constexpr unsigned char kOpenFailure[] = {  // ファイルをオープンできません
    0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xF0, 0x83, 0x49, 0x81, 0x5B, 0x83,
    0x76, 0x83, 0x93, 0x82, 0xC5, 0x82, 0xAB, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, '\n'};

constexpr unsigned char kWriteFailure[] = {  // ファイルを書き込めません
    0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xF0, 0x8F, 0x91, 0x82,
    0xAB, 0x8D, 0x9E, 0x82, 0xDF, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, '\n'};

constexpr unsigned char kOpenFailureUtf8[] = {
    0xE3, 0x83, 0x95, 0xE3, 0x82, 0xA1, 0xE3, 0x82, 0xA4, 0xE3, 0x83, 0xAB, 0xE3, 0x82, 0x92,
    0xE3, 0x82, 0xAA, 0xE3, 0x83, 0xBC, 0xE3, 0x83, 0x97, 0xE3, 0x83, 0xB3, 0xE3, 0x81, 0xA7,
    0xE3, 0x81, 0x8D, 0xE3, 0x81, 0xBE, 0xE3, 0x81, 0x9B, 0xE3, 0x82, 0x93, '\n'};

constexpr unsigned char kWriteFailureUtf8[] = {
    0xE3, 0x83, 0x95, 0xE3, 0x82, 0xA1, 0xE3, 0x82, 0xA4, 0xE3, 0x83, 0xAB, 0xE3,
    0x82, 0x92, 0xE6, 0x9B, 0xB8, 0xE3, 0x81, 0x8D, 0xE8, 0xBE, 0xBC, 0xE3, 0x82,
    0x81, 0xE3, 0x81, 0xBE, 0xE3, 0x81, 0x9B, 0xE3, 0x82, 0x93, '\n'};

// The name of a file or path, from the image or the command line, as a
// message shows it: on a terminal with its controls masked (maskNames), in
// `room` (kShownNameSize bytes), which the next call reuses.
const char* shownIn(const MessageSettings& settings, char* room, const char* name,
                    std::uint64_t utf8Components = 0, int lastComponent = 63) {
  if (!settings.maskNames) return name;
  std::snprintf(room, kShownNameSize, "%s", name);
  room[maskControls(room, static_cast<int>(std::strlen(room)), settings.masking, utf8Components,
                    lastComponent)] = '\0';
  return room;
}
const char* shown(Reporter& r, const char* name, std::uint64_t utf8Components = 0,
                  int lastComponent = 63) {
  return shownIn(*r.settings, r.shown, name, utf8Components, lastComponent);
}
const char* shown(Reporter& r, const char* path, EntryPlace place) {
  return shown(r, path, place.utf8Components, place.lastComponent);
}

// Writes what printf would to the job's standard error, within its bound.
#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 2, 3)))
#elif defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void say(Reporter& r, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vprintBounded(*r.output, r.output->err, format, arguments);
  va_end(arguments);
}

// Writes `text` to the job's standard error, within its bound.
void tell(Reporter& r, const char* text) { putsBounded(*r.output, text, r.output->err); }

// The job's standard output, flushed so that a message follows its listing
// line in a combined log.
void flushListing(Reporter& r) { std::fflush(r.output->out); }

// Before a message about what the image holds: "PREFIX: " where the job
// names its image so.
void lead(Reporter& r) {
  if (r.prefix != nullptr) say(r, "%s: ", r.prefix);
}

// What comes before an entry's path in a UTF-8 locale: "disk N: ", or its
// disk's folder. Elsewhere the bytes stay what they always were.
void printPlace(Reporter& r, EntryPlace place) {
  lead(r);
  if (r.settings->style != MessageStyle::detailed) return;
  if (place.naming == DiskNaming::number) say(r, translate(*r.settings, "disk %d: "), place.disk);
  if (place.naming == DiskNaming::folder) say(r, "%02d/", place.disk);
}

// Writes `text` (Shift-JIS) or `utf8` as the style asks; in the detailed
// style `english` (translated) after its disk, where given, and the file's
// name, with the reason.
void reportFileFailure(Reporter& r, bool aboutTheImage, const char* name, bool namedBefore,
                       int reason, const unsigned char* text, std::size_t textSize,
                       const unsigned char* utf8, std::size_t utf8Size, const char* english,
                       int disk = 0, std::uint64_t utf8Components = 0, int lastComponent = 63) {
  flushListing(r);
  name = shown(r, name, utf8Components, lastComponent);
  if (r.settings->style == MessageStyle::detailed) {
    tell(r, "d88unpack: ");
    if (aboutTheImage) lead(r);
    if (disk > 0) say(r, translate(*r.settings, "disk %d: "), disk);
    say(r, "%s: %s", name, english);
    if (reason != 0) say(r, " (%s)", std::strerror(reason));
    tell(r, "\n");
    return;
  }
  if (aboutTheImage) lead(r);
  if (namedBefore) {
    tell(r, name);
    tell(r, ": ");
  }
  if (r.settings->style == MessageStyle::utf8) {
    writeBounded(*r.output, r.output->err, utf8, utf8Size);
  } else {
    writeBounded(*r.output, r.output->err, text, textSize);
  }
}

#if D88_GETTEXT
// The catalogs' folder, found from the executable's own place so that the
// installed tree (bin/../share/locale, wherever it was installed or
// unpacked) and the build tree (its locale folder beside the executable)
// both find theirs; else the folder the build was configured to install to.
const char* catalogFolder(char* folder, std::size_t size) {
  const long length = programPath(folder, size - 64);
  if (length > 0) {
    std::size_t end = static_cast<std::size_t>(length);
    while (end > 0 && folder[end - 1] != '/') --end;
    static const char* const kBelow[] = {D88UNPACK_RELATIVE_LOCALEDIR, "locale"};
    for (const char* below : kBelow) {
      std::snprintf(folder + end, size - end, "%s", below);
      if (isFolder(folder)) return folder;
    }
  }
  return D88UNPACK_LOCALEDIR;
}
#endif

#if D88_BUILT_IN_MESSAGES
// Windows has no catalogs: the Japanese texts are built in, from the same
// catalog that gettext reads elsewhere.
struct Translation {
  const char* english;
  const char* japanese;
};
const Translation kJapanese[] = {
#include "messages_ja.inc"
};
#endif

}  // namespace

void chooseMessageLanguage(MessageSettings* settings) {
  settings->translating = userEncodingIsUtf8();
  if (!settings->translating) return;
#if D88_GETTEXT
  char folder[4096];  // bindtextdomain keeps a copy
  bindtextdomain("d88unpack", catalogFolder(folder, sizeof folder));
  bind_textdomain_codeset("d88unpack", "UTF-8");
#endif
#if D88_BUILT_IN_MESSAGES
  settings->japanese = userLanguageIsJapanese();
#endif
}

const char* translate(const MessageSettings& settings, const char* english) {
  if (!settings.translating) return english;
#if D88_GETTEXT
  return dgettext("d88unpack", english);
#else
#if D88_BUILT_IN_MESSAGES
  if (settings.japanese) {
    for (const Translation& t : kJapanese) {
      if (std::strcmp(t.english, english) == 0) return t.japanese;
    }
  }
#endif
  return english;
#endif
}

void maskNamesInMessages(MessageSettings* settings, Masking shownAs) {
  settings->maskNames = true;
  settings->masking = shownAs;
}

const char* shownInMessage(const MessageSettings& settings, const char* text, char* room) {
  return shownIn(settings, room, text);
}

void chooseMessageStyle(MessageSettings* settings, bool utf8) {
  settings->style = settings->translating ? MessageStyle::detailed
                    : utf8                ? MessageStyle::utf8
                                          : MessageStyle::shiftJis;
}

void reportUsage(Reporter& r, const char* programName) {
  say(r, translate(*r.settings, "Usage: %s [d88file]\n"), programName);
  // Where messages follow the locale, a pointer to the help; elsewhere the one line it always was.
  if (r.settings->translating) say(r, translate(*r.settings, "Try '%s --help'.\n"), programName);
}

void reportOpenFailure(Reporter& r, const char* file, int reason) {
  reportFileFailure(r, false, file, false, reason, kOpenFailure, sizeof kOpenFailure,
                    kOpenFailureUtf8, sizeof kOpenFailureUtf8,
                    translate(*r.settings, "cannot open"));
}

void reportWriteFailure(Reporter& r, const char* name, int reason) {
  reportFileFailure(r, false, name, true, reason, kWriteFailure, sizeof kWriteFailure,
                    kWriteFailureUtf8, sizeof kWriteFailureUtf8,
                    translate(*r.settings, "cannot write"));
}

void reportEntryWriteFailure(Reporter& r, EntryPlace place, const char* path, int reason) {
  reportFileFailure(r, true, path, true, reason, kWriteFailure, sizeof kWriteFailure,
                    kWriteFailureUtf8, sizeof kWriteFailureUtf8,
                    translate(*r.settings, "cannot write"),
                    place.naming == DiskNaming::number ? place.disk : 0, place.utf8Components,
                    place.lastComponent);
}

void reportStandardInputIsTerminal(Reporter& r) {
  tell(r, translate(*r.settings, "standard input is a terminal\n"));
}

void reportSeveralMatches(Reporter& r, const char* file) {
  say(r, translate(*r.settings, "%s: matches more than one file\n"), shown(r, file));
}

void reportIsTerminal(Reporter& r, const char* file) {
  say(r, translate(*r.settings, "%s: is a terminal\n"), shown(r, file));
}

void reportOtherLayout(Reporter& r, int disk, const char* kind) {
  flushListing(r);
  lead(r);
  say(r, translate(*r.settings, "disk %d: holds %s volume; -F auto reads it\n"), disk, kind);
}

void reportNotFound(Reporter& r, const char* pattern) {
  flushListing(r);
  lead(r);
  say(r, translate(*r.settings, "%s: not found\n"), shown(r, pattern));
}

void reportDamaged(Reporter& r, EntryPlace place, const char* path) {
  flushListing(r);
  printPlace(r, place);
  say(r, translate(*r.settings, "%s: damaged\n"), shown(r, path, place));
}

void reportNoVolume(Reporter& r, int disk, const char* kind) {
  flushListing(r);
  lead(r);
  say(r, translate(*r.settings, "disk %d: no %s volume\n"), disk, kind);
}

void reportNoFileSystem(Reporter& r, int disk) {
  flushListing(r);
  lead(r);
  say(r, translate(*r.settings, "disk %d: no file system found\n"), disk);
}

void reportNotADiskImage(Reporter& r, const char* file) {
  say(r, translate(*r.settings, "%s: not a disk image\n"), shown(r, file));
}

void reportUnreadDimMedia(Reporter& r, const char* file, int media) {
  say(r, translate(*r.settings, "%s: DIM media type 0x%02X not read\n"), shown(r, file),
      static_cast<unsigned>(media));
}

void reportArchivesNotRead(Reporter& r, const char* file) {
  say(r, translate(*r.settings, "%s: archives are not read by this build\n"), shown(r, file));
}

void reportNoImageInArchive(Reporter& r, const char* file) {
  flushListing(r);
  say(r, translate(*r.settings, "%s: no disk image in the archive\n"), shown(r, file));
}

void reportMemberRefused(Reporter& r, const char* member, MemberRefusal why) {
  flushListing(r);
  const MessageSettings& settings = *r.settings;
  const char* format = translate(settings, "%s: larger than 256 MiB; not read\n");
  if (why == MemberRefusal::encrypted) format = translate(settings, "%s: encrypted; not read\n");
  if (why == MemberRefusal::link) format = translate(settings, "%s: a link; not read\n");
  if (why == MemberRefusal::archive) {
    format = translate(settings, "%s: an archive in the archive; not read\n");
  }
  say(r, format, shown(r, member));
}

void reportMemberSkipped(Reporter& r, const char* member) {
  flushListing(r);
  say(r, translate(*r.settings, "%s: not a disk image; skipped\n"), shown(r, member));
}

void reportArchiveDamaged(Reporter& r, const char* file, const char* reason) {
  flushListing(r);
  say(r, translate(*r.settings, "%s: damaged archive; not read further"), shown(r, file));
  if (reason != nullptr && reason[0] != '\0') say(r, " (%s)", reason);
  tell(r, "\n");
}

void reportLongerThanGeometry(Reporter& r, const char* file) {
  say(r, translate(*r.settings, "%s: longer than its geometry\n"), shown(r, file));
}

void reportCylindersPastTheLast(Reporter& r, const char* file) {
  say(r, translate(*r.settings, "%s: cylinders past the 82nd are not read\n"), shown(r, file));
}

void reportContainerCut(Reporter& r, const char* file, bool geometry) {
  say(r,
      geometry ? translate(*r.settings, "%s: shorter than its geometry\n")
               : translate(*r.settings, "%s: shorter than its header says\n"),
      shown(r, file));
}

void reportBadNfdSizeCode(Reporter& r, const char* file) {
  say(r,
      translate(*r.settings,
                "%s: NFD sector of size code above 7; it and those after it are not read\n"),
      shown(r, file));
}

void reportImagesPastTheLast(Reporter& r, const char* file) {
  flushListing(r);
  say(r, translate(*r.settings, "%s: images after the 64th are not read\n"), shown(r, file));
}

void reportInputCut(Reporter& r, const char* file) {
  flushListing(r);
  say(r, translate(*r.settings, "%s: only its first 2 GiB are read\n"), shown(r, file));
}

void reportInputIsOutput(Reporter& r, const char* file) {
  say(r, translate(*r.settings, "%s: input file is output file\n"), shown(r, file));
}

void reportNotInFile(Reporter& r, const char* item, int length) {
  flushListing(r);
  lead(r);
  say(r, translate(*r.settings, "disk %.*s: not in the file\n"), length, item);
}

void reportUnsafeName(Reporter& r, EntryPlace place, const char* path, bool decodesSafely) {
  flushListing(r);
  printPlace(r, place);
  say(r, translate(*r.settings, "%s: not written: unsafe name%s\n"), shown(r, path, place),
      decodesSafely ? translate(*r.settings, "; -u reads it as a safe name") : "");
}

void reportReplacedFile(Reporter& r, EntryPlace place, const char* path, int earlier) {
  if (r.settings->style != MessageStyle::detailed) return;
  flushListing(r);
  lead(r);
  say(r, translate(*r.settings, "disk %d: "), place.disk);
  say(r, translate(*r.settings, "%s replaces the file from disk %d (-s keeps disks apart)\n"),
      shown(r, path, place), earlier);
}

void reportDiskDamaged(Reporter& r, int disk) {
  flushListing(r);
  lead(r);
  say(r, translate(*r.settings, "disk %d: damaged\n"), disk);
}

void reportNoUniformGeometry(Reporter& r, int disk) {
  flushListing(r);
  lead(r);
  say(r, translate(*r.settings, "disk %d: no uniform geometry; see --sectors\n"), disk);
}

void reportPathTooLong(Reporter& r, EntryPlace place, const char* path) {
  flushListing(r);
  printPlace(r, place);
  // The root of the disk's own folder is named by that folder alone.
  const bool named = path[0] != '\0' || (r.settings->style == MessageStyle::detailed &&
                                         place.naming == DiskNaming::folder);
  say(r, translate(*r.settings, "%s: path too long; its entries past the limit are not listed\n"),
      named ? shown(r, path, place) : ".");
}

void reportListingCut(Reporter& r, const char* file, std::uint64_t bound) {
  flushListing(r);
  std::fprintf(r.output->err, translate(*r.settings, "%s: listing cut at %llu bytes\n"),
               shown(r, file), static_cast<unsigned long long>(bound));
}

void reportListingCutTo(void* reporter, const char* file, std::uint64_t bound) {
  reportListingCut(*static_cast<Reporter*>(reporter), file, bound);
}

void reportFolderUnread(Reporter& r, const char* folder, int reason) {
  flushListing(r);
  say(r, translate(*r.settings, "%s: folder cannot be read (%s)\n"), shown(r, folder),
      std::strerror(reason));
}

void reportManyTally(Reporter& r, const ManyTally& tally) {
  flushListing(r);
  // clang-format off
  say(r, translate(*r.settings, "d88unpack: image files read: %ld, disks: %ld, files written: %ld, skipped: %ld, failed: %ld\n"),
      tally.imageFiles, tally.disks, tally.filesWritten, tally.passedOver, tally.failed);
  // clang-format on
}
