#include "walk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "basic_text.h"
#include "bounded_output.h"
#include "disk_image.h"
#include "host/host.h"
#include "host/path_limit.h"
#include "listing.h"
#include "long_listing.h"
#include "messages.h"
#include "name_pattern.h"
#include "output_file.h"
#include "output_name.h"
#include "shift_jis.h"
#include "utf8_columns.h"
#include "written_names.h"

namespace {

// One folder of the walk, as the destination knows it.
struct Level {
  int pathLength;  // its path with a trailing slash; 0 for the root
  int columns;     // display columns of that path
  bool made;       // its folder exists in the destination
  bool failed;     // its folder could not be made: its files are not written
  bool selected;   // a NAME selected it: everything below it is selected, as tar does
  bool created;    // this run created its folder
  std::uint64_t longNames;  // bit k: component k of its path is a long name
  std::time_t time;         // its entry's modification time; -1 for none
  FolderHandle handle;      // its folder while the walk is in it (the root's is the run's)
  bool pathsTooLong;        // an entry's path in it was too long, and was reported
};

Level levels[kMaxFolderDepth + 1];
char entryPath[kMaxEntryPathSize];                 // the current entry's path, below the folder
char decoded[decodedSize(kMaxComponentSize - 1)];  // its name in UTF-8, with -u
std::uint8_t copyBuffer[kPieceSize];               // file data passes through here
// A path converted whole to UTF-8: the folder and every name may triple.
char utf8Path[3 * (kFolderPathSize + kMaxEntryPathSize)];
char textPath[kMaxEntryPathSize + 4];              // --text: the entry's path with ".txt"
// --text: the listing of several pieces, written at once, as a file's bytes are.
constexpr int kTextBufferSize = 4 * kTextRoom;
char textBuffer[kTextBufferSize];
BasicText basicText;
// The current entry's path of short names, for a path that holds a long name:
// a NAME matches it by either name, as mtools does. Level k's folder's short
// path, with its trailing slash, is its first shortLengths[k] bytes.
char shortPath[kMaxEntryPathSize];
int shortLengths[kMaxFolderDepth + 1];
char mixedPath[kMaxEntryPathSize];  // a path of long and short names, to match
WrittenNames writtenNames;  // the files of the run, to tell one that replaces another disk's

// The listing's view of `entry`, shown by `entryPath`.
ListedEntry listedEntry(const VolumeEntry& entry, int disk, int number, int columns,
                        const char* shortName, std::uint64_t longNames) {
  ListedEntry listed{};
  listed.disk = disk;
  listed.entry = number;
  listed.name = entryPath;
  listed.columns = columns;
  listed.shortName = shortName;
  listed.utf8Components = longNames;
  listed.depth = entry.depth;
  listed.nameBytes = entry.nameBytes;
  listed.nameByteCount = entry.nameByteCount;
  listed.attributes = entry.attributes;
  listed.track = entry.track;
  listed.sector = entry.sector;
  listed.size = entry.size;
  listed.folder = entry.folder;
  listed.damaged = entry.damaged;
  listed.source = &entry;
  return listed;
}

// Where `run` reaches `entryPath` below `folder`, and how (`*system`): pathIn's
// bytes, as `run` says; but where the system takes a path in one encoding
// (Windows), a path that holds a long name (bit k of `longNames` for its
// component k) goes whole in UTF-8, the folder and the other names converted
// from the code page.
const char* systemPath(const Extractor& run, const OutputFolder& folder, std::uint64_t longNames,
                       Extractor* system) {
  *system = run;
  if (!kPathsInOneEncoding || run.utf8 || longNames == 0) return pathIn(folder, entryPath);
  system->utf8 = true;
  const int capacity = static_cast<int>(sizeof utf8Path);
  int length = codePageToUtf8(folder.path, static_cast<int>(std::strlen(folder.path)), utf8Path,
                              capacity);
  int component = 0;
  for (const char* p = entryPath;; ++component) {
    const char* end = std::strchr(p, '/');
    if (end == nullptr) end = p + std::strlen(p);
    const int size = static_cast<int>(end - p);
    if (component < 64 && (longNames >> component & 1) != 0 && length + size < capacity - 1) {
      std::memcpy(utf8Path + length, p, static_cast<std::size_t>(size));
      length += size;
    } else {
      length += codePageToUtf8(p, size, utf8Path + length, capacity - length);
    }
    if (*end == '\0' || length >= capacity - 2) break;
    utf8Path[length++] = '/';
    p = end + 1;
  }
  utf8Path[length] = '\0';
  return utf8Path;
}

// Where a report about the entry at `depth`, whose path's components
// `longNames` are long names, places it, its path reported after `prefix`
// (a folder's path, each of its components ending in a slash).
EntryPlace placeOf(const Extractor& run, int disk, std::uint64_t longNames, int depth,
                   const char* prefix = "") {
  int shift = 0;
  for (const char* p = prefix; *p != '\0'; ++p) shift += *p == '/' ? 1 : 0;
  // Past what the bits tell apart, every component is taken as a long name.
  if (depth + shift >= 63) return EntryPlace{disk, run.diskNaming, longNames != 0 ? ~std::uint64_t{0} : 0, 63};
  return EntryPlace{disk, run.diskNaming, longNames << shift, depth + shift};
}

// Makes the folders of levels 1 to `depth` that are not there yet, each
// opened from its parent's by its one name, never through a link. False when
// one cannot be made: it is reported once, and its files are not written.
bool makeFoldersTo(const Extractor& run, const OutputFolder& folder, int disk, int depth) {
  if (!folder.usable) return false;
  for (int k = 1; k <= depth; ++k) {
    Level& level = levels[k];
    if (level.failed) return false;
    if (level.made) continue;
    const char saved = entryPath[level.pathLength - 1];
    entryPath[level.pathLength - 1] = '\0';  // without its trailing slash
    Extractor system;
    const char* path = systemPath(run, folder, level.longNames, &system);
    level.handle = openFolderBelow(levels[k - 1].handle, entryPath + levels[k - 1].pathLength, path,
                                   system.utf8, true, &level.created);
    level.made = level.handle != kNoFolder;
    if (!level.made) {
      // A path that went whole in UTF-8 is shown so.
      const std::uint64_t utf8 = system.utf8 ? ~std::uint64_t{0} : level.longNames;
      reportEntryWriteFailure(placeOf(run, disk, utf8, k - 1, folder.path), path, errno);
      level.failed = true;
    }
    entryPath[level.pathLength - 1] = saved;
    if (level.failed) return false;
  }
  return true;
}

// Gives the folders of levels `openDepth` down to `depth` + 1, whose entries
// are all written now, their entries' times, as mcopy -m and tar do: those
// this run made or, without -n, found there. A time a folder cannot take is no
// failure, as for files. The walk then lets go of them.
void closeFoldersTo(const Extractor& run, const OutputFolder& folder, int depth, int* openDepth) {
  for (; *openDepth > depth; --*openDepth) {
    Level& level = levels[*openDepth];
    if (run.sink == Sink::files && level.made && level.time != -1 &&
        !(run.noClobber && !level.created)) {
      const char saved = entryPath[level.pathLength - 1];
      entryPath[level.pathLength - 1] = '\0';  // without its trailing slash
      Extractor system;
      const char* path = systemPath(run, folder, level.longNames, &system);
      setFolderTime(level.handle, path, system.utf8, level.time);
      entryPath[level.pathLength - 1] = saved;
    }
    closeFolder(level.handle);
    level.handle = kNoFolder;
  }
}

// The name `entry` goes by: its long name, unless the name rule refuses that
// and not its short name `shortShown` (as the run shows it); else the short
// name. Sets `*columns` for a long name and tells whether it is one.
const char* chosenName(const VolumeEntry& entry, const char* shortShown, int* columns,
                       bool* isLong) {
  *isLong = entry.longName[0] != '\0' &&
            (namesFileHere(entry.longName) || !namesFileHere(shortShown));
  if (!*isLong) return shortShown;
  *columns = utf8Columns(entry.longName);
  return entry.longName;
}

// Sends the bytes of file `entry`, named `component`, at `entryPath` below
// `folder`, where `run` sends files, at most `most` of the bytes the volume
// delivers, adding those to the run's budget. `*damaged` when they could not
// all be read or written.
// With `kind` (--text) the bytes go as text into `textPath`, whose last
// `textComponent` must be a name of a file too.
Extraction extractEntry(const Extractor& run, const OutputFolder& folder, int disk, Volume& volume,
                        const VolumeEntry& entry, const char* component, std::uint64_t longNames,
                        TextKind kind, const char* textComponent, std::uint64_t most,
                        bool* damaged, int* reason) {
  if (run.sink == Sink::nowhere) return Extraction::listed;
  EntryCursor cursor;
  startReading(volume, entry, &cursor);
  std::int32_t piece = readEntry(diskImage, volume, &cursor, copyBuffer);
  if (piece == 0 && cursor.nothing) {
    *damaged = cursor.damaged;
    return Extraction::notRead;
  }
  if (!mayWriteName(run, component)) return Extraction::notInFolder;
  const bool asText = kind != TextKind::none;
  if (asText && !mayWriteName(run, textComponent)) return Extraction::notInFolder;
  if (run.sink == Sink::files && !makeFoldersTo(run, folder, disk, entry.depth)) {
    return Extraction::writeFailed;
  }
  OutputFile out;
  // A file as text is on a Disk BASIC volume, which holds no long names.
  Extractor system = run;
  const char* path = asText ? pathIn(folder, textPath) : systemPath(run, folder, longNames, &system);
  const Extraction opened = beginOutput(system, levels[entry.depth].handle,
                                       asText ? textComponent : component, path, &out);
  *reason = out.error;
  if (opened != Extraction::written) return opened;
  if (asText) startText(&basicText, kind, run.utf8);
  bool past = false;  // it delivered more than `most`, which no volume does: the rest is not written
  // A listing is longer than the bytes it lists, up to the longest keyword a
  // byte: its text that would pass the budget is not written, nor the file.
  // The text is held until the next piece's might not fit beside it.
  bool overBudget = false;
  int held = 0;
  const auto writeHeld = [&out, &held]() {
    writeOutput(&out, reinterpret_cast<const std::uint8_t*>(textBuffer), static_cast<std::size_t>(held));
    held = 0;
  };
  // The text of the next piece goes at textAt(), after what is held.
  const auto textAt = [&held, &writeHeld]() {
    if (kTextBufferSize - held < kTextRoom) writeHeld();
    return textBuffer + held;
  };
  const auto keepText = [&run, &out, &overBudget, &held](int length) {
    if (overBudget ||
        !fitsBudget(*run.budget, out.written + static_cast<std::uint64_t>(held) + static_cast<std::uint64_t>(length))) {
      overBudget = true;
      return;
    }
    held += length;
  };
  std::uint64_t delivered = 0;
  for (; piece > 0 && !overBudget; piece = readEntry(diskImage, volume, &cursor, copyBuffer)) {
    const std::uint64_t room = most - delivered;
    past = static_cast<std::uint64_t>(piece) > room;
    if (past) piece = static_cast<std::int32_t>(room);
    delivered += static_cast<std::uint64_t>(piece);
    if (!asText) {
      writeOutput(&out, copyBuffer, static_cast<std::size_t>(piece));
    } else {
      for (std::int32_t at = 0; at < piece && !overBudget; at += kTextPieceSize) {
        const int size = static_cast<int>(piece - at < kTextPieceSize ? piece - at : kTextPieceSize);
        char* text = textAt();
        keepText(listText(&basicText, copyBuffer + at, size, text));
      }
    }
    if (past) break;
  }
  *damaged = cursor.damaged || past;
  if (asText && !overBudget) {
    char* text = textAt();
    keepText(endText(&basicText, text));
    *damaged = *damaged || basicText.damaged;  // what was listed is written, and told
  }
  if (asText) writeHeld();  // past the budget too: what fitted, as without holding it
  // The bytes written, those of a file then removed too.
  run.budget->spent += out.written;
  if (overBudget) {
    out.failed = true;  // the file is removed, as for a failed write
    endOutput(system, &out);
    *damaged = false;   // its disk is reported damaged instead
    return Extraction::skipped;
  }
  const Extraction ended = endOutput(system, &out, entry.time);
  *reason = out.error;
  return ended;
}

// Prints the entry's listing line: the long one with -L.
void printListed(const Extractor& run, FileSystem system, const ListedEntry& listed) {
  if (run.longListing) {
    printLongEntryLine(system, listed);
  } else {
    printEntryLine(listed);
  }
}

// Reports an entry that is not written because the folder rule refuses its
// name, telling whether -u would read it as a safe one.
void reportRefused(const Extractor& run, int disk, NameCharset charset, const char* stored,
                   std::uint64_t longNames, int depth) {
  bool decodesSafely = false;
  if (!run.utf8) {
    int columns = 0;
    decodesSafely = namesFileHere(shownName(stored, true, charset, decoded, sizeof decoded, &columns));
  }
  reportUnsafeName(placeOf(run, disk, longNames, depth), entryPath, decodesSafely);
}

// True when a NAME selects the entry of `depth` whose path holds a long name,
// by its short names: its path of short names; and where its folders'
// (`parentsLong`) and its own name (`component`) are both long, the path of
// either with the other's short names. `suffix` ("/" for a folder) ends each.
bool selectsByShortName(NameSelection* names, int depth, bool parentsLong, const char* component,
                        bool isLong, bool utf8, const char* suffix) {
  bool selected = false;
  const auto matches = [&](const char* parents, int parentsLength, const char* last, bool asUtf8) {
    std::snprintf(mixedPath, sizeof mixedPath, "%.*s%s%s", parentsLength, parents, last, suffix);
    selected = selectsName(names, mixedPath, asUtf8) || selected;
  };
  const char* shortName = shortPath + shortLengths[depth];
  matches(shortPath, shortLengths[depth], shortName, utf8);
  if (parentsLong && isLong) {
    matches(entryPath, levels[depth].pathLength, shortName, true);
    matches(shortPath, shortLengths[depth], component, true);
  }
  return selected;
}

}  // namespace

bool selectsName(NameSelection* names, const char* name, bool utf8) {
  if (names == nullptr || names->count == 0) return true;
  bool selected = false;
  for (int k = 0; k < names->count; ++k) {
    const char* text = utf8 ? commandLineUtf8(names->patterns[k]) : names->patterns[k];
    if (!matchesPattern(text, name, utf8)) continue;
    selected = true;
    if (k >= names->matched) {
      std::rotate(names->patterns + names->matched, names->patterns + k, names->patterns + k + 1);
      ++names->matched;
    }
  }
  return selected;
}

bool listAndExtractVolume(const Extractor& run, const OutputFolder& folder, int disk,
                          Volume& volume) {
  const NameCharset charset = nameCharset(volume.system);
  bool listing = run.sink != Sink::standardOutput;
  const bool everything = run.names == nullptr || run.names->count == 0;
  bool allWritten = true;
  int entryNumber = 0;
  // Past the run's budget, the disk's other files are listed and not written.
  bool overBudget = false;
  const std::uint64_t whole = volumeBytes(volume);  // its data area; 0: the flat layout
  for (Level& level : levels) level.handle = kNoFolder;  // all closed at the last volume's end
  levels[0] = Level{0, 0, true, false, false, false, 0, -1, folder.handle, false};
  shortLengths[0] = 0;
  const std::size_t folderLength = std::strlen(folder.path);
  int openDepth = 0;  // the deepest level whose folder is being walked
  VolumeEntry entry;
  for (WalkStep step; (step = nextEntry(diskImage, volume, &entry)) != WalkStep::end;) {
    // Past the bound of the listing, only the files are still worth the walk.
    if (listingCut()) {
      if (run.sink == Sink::nowhere) break;
      listing = false;
    }
    const int depth = entry.depth;
    closeFoldersTo(run, folder, depth, &openDepth);
    const Level& level = levels[depth];
    if (step == WalkStep::damagedFolder) {
      entryPath[level.pathLength] = '\0';  // the folder's path, with its slash
      reportDamaged(placeOf(run, disk, level.longNames, depth), entryPath);
      allWritten = false;
      continue;
    }
    ++entryNumber;
    // With -u the name is decoded, and every later rule looks at the decoded
    // name; a long name is UTF-8 already, and stands unless the rule refuses it.
    int columns = 0;
    const char* shortShown =
        shownName(entry.name, run.utf8, charset, decoded, sizeof decoded, &columns);
    bool isLong = false;
    const char* component = chosenName(entry, shortShown, &columns, &isLong);
    const std::uint64_t longNames =
        level.longNames | (isLong && depth < 64 ? std::uint64_t{1} << depth : 0);
    std::snprintf(entryPath + level.pathLength,
                  static_cast<std::size_t>(kMaxEntryPathSize - level.pathLength), "%s", component);
    const int length = level.pathLength + static_cast<int>(std::strlen(component));
    std::snprintf(shortPath + shortLengths[depth],
                  static_cast<std::size_t>(kMaxEntryPathSize - shortLengths[depth]), "%s", shortShown);
    // A NAME selects what it matches and everything below a folder it
    // matches; a folder matches with or without its trailing slash. A path
    // with a long name in it matches as UTF-8.
    const bool utf8Match = run.utf8 || longNames != 0;
    bool selected = level.selected || selectsName(run.names, entryPath, utf8Match);
    if (entry.folder && !selected) {
      entryPath[length] = '/';
      entryPath[length + 1] = '\0';
      selected = selectsName(run.names, entryPath, utf8Match);
    }
    // A path that holds a long name matches by its short names too, as mtools
    // does; each NAME that matches so counts, whatever matched before.
    if (longNames != 0 && !everything && !level.selected) {
      const bool parentsLong = level.longNames != 0;
      const bool byShort = selectsByShortName(run.names, depth, parentsLong, component, isLong, run.utf8, "");
      const bool asFolder = entry.folder &&
                            selectsByShortName(run.names, depth, parentsLong, component, isLong, run.utf8, "/");
      selected = selected || byShort || asFolder;
    }
    // A path the system cannot take is neither listed nor written, nor
    // walked below; its folder is reported once.
    if (passesPathLimit(folderLength + static_cast<std::size_t>(length), std::strlen(component))) {
      if (selected && !levels[depth].pathsTooLong) {
        entryPath[level.pathLength] = '\0';  // the folder's path, with its slash
        reportPathTooLong(placeOf(run, disk, level.longNames, depth), entryPath);
        levels[depth].pathsTooLong = true;
      }
      allWritten = allWritten && !selected;
      continue;
    }
    ListedEntry listed = listedEntry(entry, disk, entryNumber, level.columns + columns,
                                     isLong ? shortShown : nullptr, longNames);
    listed.system = volume.system;

    if (entry.folder) {
      entryPath[length] = '/';
      entryPath[length + 1] = '\0';
      ++listed.columns;
      const bool safe = namesFileHere(component);
      if (selected && listing && !run.json) printListed(run, volume.system, listed);
      Extraction result = run.sink == Sink::nowhere ? Extraction::listed
                          : !safe                   ? Extraction::notInFolder
                          : !entry.walkable         ? Extraction::notRead
                                                    : Extraction::written;
      if (result == Extraction::notInFolder && selected) {
        reportRefused(run, disk, charset, entry.name, longNames, depth);
        allWritten = false;
      }
      if (safe && entry.walkable) {
        if (enterFolder(diskImage, volume, entry)) {
          levels[depth + 1] = Level{length + 1, listed.columns, false,    false,
                                    selected && !everything, false, longNames, entry.time,
                                    kNoFolder, false};
          // Short names are shorter than shown ones: the short path always fits.
          shortLengths[depth + 1] = shortLengths[depth] + static_cast<int>(std::strlen(shortShown)) + 1;
          shortPath[shortLengths[depth + 1] - 1] = '/';
          openDepth = depth + 1;
          if (run.sink == Sink::files && (everything || selected) &&
              !makeFoldersTo(run, folder, disk, depth + 1)) {
            result = Extraction::writeFailed;
            allWritten = false;
          }
        } else {
          // No real disk nests this deep, and a folder met twice is not walked again.
          listed.damaged = true;
        }
      }
      if (selected && listing && run.json) printEntryJson(listed, result, run.utf8);
      if (selected && listed.damaged) {
        reportDamaged(placeOf(run, disk, longNames, depth), entryPath);
        allWritten = false;
      }
      continue;
    }

    if (!selected) continue;
    if (listing && !run.json) printListed(run, volume.system, listed);
    // --text: a program or ASCII file goes as text under its name with ".txt".
    const TextKind kind = run.text && run.sink != Sink::nowhere
                              ? textKindOf(volume.system, entry.attributes)
                              : TextKind::none;
    const char* textComponent = nullptr;
    if (kind != TextKind::none) {
      std::snprintf(textPath, sizeof textPath, "%s.txt", entryPath);
      textComponent = textPath + level.pathLength;
      listed.textName = textPath;
    }
    bool damaged = false;
    int reason = 0;
    // The most the file delivers: its length, and never more than the whole
    // volume of a file system whose chains may share clusters.
    const std::uint64_t most = whole > 0 && whole < entry.length ? whole : entry.length;
    if (!overBudget && run.sink != Sink::nowhere && !fitsBudget(*run.budget, most)) {
      overBudget = true;
      reportDiskDamaged(disk);
      allWritten = false;
    }
    const Extraction result =
        overBudget && run.sink != Sink::nowhere
            ? Extraction::skipped
            : extractEntry(run, folder, disk, volume, entry, component, longNames, kind, textComponent, most,
                           &damaged, &reason);
    if (result == Extraction::skipped && !overBudget) {  // a listing that grew past it
      overBudget = true;
      reportDiskDamaged(disk);
      allWritten = false;
    }
    listed.damaged = listed.damaged || damaged;
    if (listing && run.json) printEntryJson(listed, result, run.utf8);
    // In a UTF-8 locale, a file of this disk over one of another is told; no failure.
    if (result == Extraction::written && run.sink == Sink::files &&
        run.diskNaming == DiskNaming::number && userLocaleIsUtf8()) {
      const char* written = kind != TextKind::none ? textPath : entryPath;
      const int earlier = noteWrittenName(&writtenNames, folder.path, written, disk);
      if (earlier != 0) reportReplacedFile(placeOf(run, disk, longNames, depth), written, earlier);
    }
    if (result == Extraction::notInFolder) {
      reportRefused(run, disk, charset, entry.name, longNames, depth);
      allWritten = false;
    }
    if (result == Extraction::writeFailed) {
      if (folder.usable && !levels[depth].failed) {
        reportEntryWriteFailure(placeOf(run, disk, longNames, depth, folder.path),
                                pathIn(folder, kind != TextKind::none ? textPath : entryPath), reason);
      }
      allWritten = false;
    }
    if (listed.damaged) {
      reportDamaged(placeOf(run, disk, longNames, depth), entryPath);
      allWritten = false;
    }
  }
  closeFoldersTo(run, folder, 0, &openDepth);
  return allWritten;
}
