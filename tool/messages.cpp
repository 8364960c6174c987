#include "messages.h"

#if D88_GETTEXT
#include <libintl.h>
#endif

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

MessageStyle style = MessageStyle::shiftJis;
bool maskNames = false;  // standard error is a terminal
Masking masking = Masking::c0;

// The name of a file or path, from the image or the command line, as a
// message shows it: on a terminal with its controls masked (maskNames), in a
// buffer of its own that the next call reuses.
const char* shown(const char* name, std::uint64_t utf8Components = 0, int lastComponent = 63) {
  static char masked[65536];
  if (!maskNames) return name;
  std::snprintf(masked, sizeof masked, "%s", name);
  masked[maskControls(masked, static_cast<int>(std::strlen(masked)), masking, utf8Components,
                      lastComponent)] = '\0';
  return masked;
}
const char* shown(const char* path, EntryPlace place) {
  return shown(path, place.utf8Components, place.lastComponent);
}

// What comes before an entry's path in a UTF-8 locale: "disk N: ", or its
// disk's folder. Elsewhere the bytes stay what they always were.
void printPlace(EntryPlace place) {
  if (style != MessageStyle::detailed) return;
  if (place.naming == DiskNaming::number) printBounded(stderr, translate("disk %d: "), place.disk);
  if (place.naming == DiskNaming::folder) printBounded(stderr, "%02d/", place.disk);
}

// Writes `text` (Shift-JIS) or `utf8` as the style asks; in the detailed
// style `english` (translated) after its disk, where given, and the file's
// name, with the reason.
void reportFileFailure(const char* name, bool namedBefore, int reason, const unsigned char* text,
                       std::size_t textSize, const unsigned char* utf8, std::size_t utf8Size,
                       const char* english, int disk = 0, std::uint64_t utf8Components = 0,
                       int lastComponent = 63) {
  std::fflush(stdout);
  name = shown(name, utf8Components, lastComponent);
  if (style == MessageStyle::detailed) {
    putsBounded("d88unpack: ", stderr);
    if (disk > 0) printBounded(stderr, translate("disk %d: "), disk);
    printBounded(stderr, "%s: %s", name, english);
    if (reason != 0) printBounded(stderr, " (%s)", std::strerror(reason));
    writeBounded(stderr, "\n", 1);
    return;
  }
  if (namedBefore) {
    putsBounded(name, stderr);
    putsBounded(": ", stderr);
  }
  if (style == MessageStyle::utf8) {
    writeBounded(stderr, utf8, utf8Size);
  } else {
    writeBounded(stderr, text, textSize);
  }
}

// The messages are translated where the user's characters are UTF-8; else
// each is its English text, the bytes it always was.
bool translating = false;

#if D88_GETTEXT
// The catalogs' folder, found from the executable's own place so that the
// installed tree (bin/../share/locale, wherever it was installed or
// unpacked) and the build tree (its locale folder beside the executable)
// both find theirs; else the folder the build was configured to install to.
const char* catalogFolder() {
  static char folder[4096];
  const long length = programPath(folder, sizeof folder - 64);
  if (length > 0) {
    std::size_t end = static_cast<std::size_t>(length);
    while (end > 0 && folder[end - 1] != '/') --end;
    static const char* const kBelow[] = {D88UNPACK_RELATIVE_LOCALEDIR, "locale"};
    for (const char* below : kBelow) {
      std::snprintf(folder + end, sizeof folder - end, "%s", below);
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
bool japanese = false;
#endif

}  // namespace

void chooseMessageLanguage() {
  translating = userEncodingIsUtf8();
  if (!translating) return;
#if D88_GETTEXT
  bindtextdomain("d88unpack", catalogFolder());
  bind_textdomain_codeset("d88unpack", "UTF-8");
#endif
#if D88_BUILT_IN_MESSAGES
  japanese = userLanguageIsJapanese();
#endif
}

bool userLocaleIsUtf8() { return translating; }

const char* translate(const char* english) {
  if (!translating) return english;
#if D88_GETTEXT
  return dgettext("d88unpack", english);
#else
#if D88_BUILT_IN_MESSAGES
  if (japanese) {
    for (const Translation& t : kJapanese) {
      if (std::strcmp(t.english, english) == 0) return t.japanese;
    }
  }
#endif
  return english;
#endif
}

void maskNamesInMessages(Masking shownAs) {
  maskNames = true;
  masking = shownAs;
}

const char* shownInMessage(const char* text) { return shown(text); }

void chooseMessageStyle(bool utf8) {
  style = translating ? MessageStyle::detailed : utf8 ? MessageStyle::utf8 : MessageStyle::shiftJis;
}

void reportUsage(const char* programName) {
  printBounded(stderr, translate("Usage: %s [d88file]\n"), programName);
  // Where messages follow the locale, a pointer to the help; elsewhere the one line it always was.
  if (translating) printBounded(stderr, translate("Try '%s --help'.\n"), programName);
}

void reportOpenFailure(const char* file, int reason) {
  reportFileFailure(file, false, reason, kOpenFailure, sizeof kOpenFailure, kOpenFailureUtf8,
                    sizeof kOpenFailureUtf8, translate("cannot open"));
}

void reportWriteFailure(const char* name, int reason) {
  reportFileFailure(name, true, reason, kWriteFailure, sizeof kWriteFailure, kWriteFailureUtf8,
                    sizeof kWriteFailureUtf8, translate("cannot write"));
}

void reportEntryWriteFailure(EntryPlace place, const char* path, int reason) {
  reportFileFailure(path, true, reason, kWriteFailure, sizeof kWriteFailure, kWriteFailureUtf8,
                    sizeof kWriteFailureUtf8, translate("cannot write"),
                    place.naming == DiskNaming::number ? place.disk : 0, place.utf8Components,
                    place.lastComponent);
}

void reportStandardInputIsTerminal() {
  putsBounded(translate("standard input is a terminal\n"), stderr);
}

void reportSeveralMatches(const char* file) {
  printBounded(stderr, translate("%s: matches more than one file\n"), shown(file));
}

void reportIsTerminal(const char* file) {
  printBounded(stderr, translate("%s: is a terminal\n"), shown(file));
}

void reportOtherLayout(int disk, const char* kind) {
  std::fflush(stdout);
  printBounded(stderr, translate("disk %d: holds %s volume; -F auto reads it\n"), disk, kind);
}

void reportNotFound(const char* pattern) {
  std::fflush(stdout);
  printBounded(stderr, translate("%s: not found\n"), shown(pattern));
}

void reportDamaged(EntryPlace place, const char* path) {
  std::fflush(stdout);
  printPlace(place);
  printBounded(stderr, translate("%s: damaged\n"), shown(path, place));
}

void reportNoVolume(int disk, const char* kind) {
  std::fflush(stdout);
  printBounded(stderr, translate("disk %d: no %s volume\n"), disk, kind);
}

void reportNoFileSystem(int disk) {
  std::fflush(stdout);
  printBounded(stderr, translate("disk %d: no file system found\n"), disk);
}

void reportNotADiskImage(const char* file) {
  printBounded(stderr, translate("%s: not a disk image\n"), shown(file));
}

void reportUnreadDimMedia(const char* file, int media) {
  printBounded(stderr, translate("%s: DIM media type 0x%02X not read\n"), shown(file),
               static_cast<unsigned>(media));
}

void reportArchivesNotRead(const char* file) {
  printBounded(stderr, translate("%s: archives are not read by this build\n"), shown(file));
}

void reportNoImageInArchive(const char* file) {
  std::fflush(stdout);
  printBounded(stderr, translate("%s: no disk image in the archive\n"), shown(file));
}

void reportMemberRefused(const char* member, MemberRefusal why) {
  std::fflush(stdout);
  const char* format = translate("%s: larger than 256 MiB; not read\n");
  if (why == MemberRefusal::encrypted) format = translate("%s: encrypted; not read\n");
  if (why == MemberRefusal::link) format = translate("%s: a link; not read\n");
  if (why == MemberRefusal::archive)
    format = translate("%s: an archive in the archive; not read\n");
  printBounded(stderr, format, shown(member));
}

void reportMemberSkipped(const char* member) {
  std::fflush(stdout);
  printBounded(stderr, translate("%s: not a disk image; skipped\n"), shown(member));
}

void reportArchiveDamaged(const char* file, const char* reason) {
  std::fflush(stdout);
  printBounded(stderr, translate("%s: damaged archive; not read further"), shown(file));
  if (reason != nullptr && reason[0] != '\0') printBounded(stderr, " (%s)", reason);
  writeBounded(stderr, "\n", 1);
}

void reportLongerThanGeometry(const char* file) {
  printBounded(stderr, translate("%s: longer than its geometry\n"), shown(file));
}

void reportCylindersPastTheLast(const char* file) {
  printBounded(stderr, translate("%s: cylinders past the 82nd are not read\n"), shown(file));
}

void reportContainerCut(const char* file, bool geometry) {
  printBounded(stderr,
               geometry ? translate("%s: shorter than its geometry\n")
                        : translate("%s: shorter than its header says\n"),
               shown(file));
}

void reportBadNfdSizeCode(const char* file) {
  printBounded(
      stderr,
      translate("%s: NFD sector of size code above 7; it and those after it are not read\n"),
      shown(file));
}

void reportImagesPastTheLast(const char* file) {
  std::fflush(stdout);
  printBounded(stderr, translate("%s: images after the 64th are not read\n"), shown(file));
}

void reportInputCut(const char* file) {
  std::fflush(stdout);
  printBounded(stderr, translate("%s: only its first 2 GiB are read\n"), shown(file));
}

void reportInputIsOutput(const char* file) {
  printBounded(stderr, translate("%s: input file is output file\n"), shown(file));
}

void reportNotInFile(const char* item, int length) {
  std::fflush(stdout);
  printBounded(stderr, translate("disk %.*s: not in the file\n"), length, item);
}

void reportUnsafeName(EntryPlace place, const char* path, bool decodesSafely) {
  std::fflush(stdout);
  printPlace(place);
  printBounded(stderr, translate("%s: not written: unsafe name%s\n"), shown(path, place),
               decodesSafely ? translate("; -u reads it as a safe name") : "");
}

void reportReplacedFile(EntryPlace place, const char* path, int earlier) {
  if (style != MessageStyle::detailed) return;
  std::fflush(stdout);
  printBounded(stderr, translate("disk %d: "), place.disk);
  printBounded(stderr, translate("%s replaces the file from disk %d (-s keeps disks apart)\n"),
               shown(path, place), earlier);
}

void reportDiskDamaged(int disk) {
  std::fflush(stdout);
  printBounded(stderr, translate("disk %d: damaged\n"), disk);
}

void reportNoUniformGeometry(int disk) {
  std::fflush(stdout);
  printBounded(stderr, translate("disk %d: no uniform geometry; see --sectors\n"), disk);
}

void reportPathTooLong(EntryPlace place, const char* path) {
  std::fflush(stdout);
  printPlace(place);
  // The root of the disk's own folder is named by that folder alone.
  const bool named =
      path[0] != '\0' || (style == MessageStyle::detailed && place.naming == DiskNaming::folder);
  printBounded(stderr, translate("%s: path too long; its entries past the limit are not listed\n"),
               named ? shown(path, place) : ".");
}

void reportListingCut(const char* file, std::uint64_t bound) {
  std::fflush(stdout);
  std::fprintf(stderr, translate("%s: listing cut at %llu bytes\n"), shown(file),
               static_cast<unsigned long long>(bound));
}
